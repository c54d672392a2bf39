#pragma once
// The reference server's settings, read from one JSON file (format in server/README.md).
// Relative paths are taken from the folder of the configuration file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace refserver {

// Red packets: the first packet of an account, then a uniform amount in [minAmount, maxAmount].
struct RewardRules {
    int32_t firstAmount = 3000;
    int32_t minAmount = 30;
    int32_t maxAmount = 300;
    int32_t dailyMax = 200;  // packets credited per account and day; 0 = no limit
};

struct RedrawRules {
    int32_t threshold = 10000;  // balance needed to withdraw, and the amount withdrawn
};

struct BattleRules {
    int32_t groupSize = 5;
    double winChance = 0.6;  // chance that a row's rob succeeds
    int32_t creditMin = 10;
    int32_t creditMax = 100;
    int32_t opponentTotalMin = 1000;
    int32_t opponentTotalMax = 9000;
    int32_t dayCount = 5;    // battles per day
    int32_t videoCount = 3;  // extra battles per day by video
    int64_t groupLifetimeS = 0;  // 0 = a group lasts until its winnable rows are fought or the day ends
    double robChance = 0.1;      // chance that a heartbeat reports a robbery
    int32_t robMin = 10;
    int32_t robMax = 100;
    int64_t robMinIntervalS = 540;
    double revengeWinChance = 0.5;
    int32_t historyLimit = 50;
    std::vector<std::string> names;  // opponent names; a built-in list when empty
};

// Account starts (login by device uuid) allowed per hour, as token buckets that refill evenly; 0 = no limit.
struct StartLimits {
    int32_t perUuidPerHour = 30;
    int32_t perAddressPerHour = 300;
};

struct Economy {
    StartLimits starts;
    RewardRules reward;
    RedrawRules redraw;
    BattleRules battle;
    int32_t dayUtcOffsetMinutes = 0;  // where a day starts; the file's default is this machine's local offset
};

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0 = any free port
    int threads = 32;  // workers that run requests; connections wait for bytes without one
    int keepAliveMaxCount = 100;
    int keepAliveTimeoutS = 5;  // idle limit between requests of one connection
    int handshakeTimeoutS = 10;
    int headTimeoutS = 10;  // the whole request head, however slowly it comes
    int bodyTimeoutS = 10;
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 128;
    std::size_t maxBodyBytes = 16384;

    std::filesystem::path configFile;  // the file read, when there was one (its mode is checked at start)

    std::filesystem::path certFile;  // server certificate chain (PEM)
    std::filesystem::path keyFile;
    std::filesystem::path caFile;  // optional: handed to the game by `client-settings`

    std::string KEY;  // cipher passphrase (the game's KEY)
    std::string IV;   // 16 bytes

    std::filesystem::path database;  // the SQLite file, when no PostgreSQL database is named
    std::string postgres;            // a libpq connection string: the data is in PostgreSQL
    int databaseConnections = 0;     // PostgreSQL connections of this process; 0 = threads + 1
    std::filesystem::path logFile;  // optional
    bool logRequests = true;

    std::filesystem::path remoteConfigFile;
    bool encipherRemoteConfig = false;

    uint64_t randomSeed = 0;  // 0 = seeded from the system's random source
    Economy economy;
};

// Reads and checks a configuration file; nullopt with `error` naming the bad setting.
std::optional<ServerConfig> LoadServerConfig(const std::filesystem::path& file, std::string* error);
// The same from JSON text; relative paths are taken from `baseDir`.
std::optional<ServerConfig> ParseServerConfig(const std::string& text, const std::filesystem::path& baseDir,
                                              std::string* error);

// This machine's current offset from UTC, in minutes.
int32_t LocalUtcOffsetMinutes();

}  // namespace refserver
