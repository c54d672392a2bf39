/*
 * Turns a JSON settings text into a ServerConfig, or into an error text that names the setting at
 * fault. Parse starts from the defaults of the struct and lets a Section per JSON object overwrite
 * the fields whose members are present, so a setting left out keeps its default. Each Section
 * remembers the names asked for, and its Done call, made after the last read, refuses the rest.
 * Rules that span several settings are checked at the end, on the merged values. Failures travel
 * as ConfigError up to ParseServerConfig, which turns them into nullopt, so the first problem
 * found is the one reported.
 */
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace refserver {
namespace {

using nlohmann::json;

// Marks a failure of the settings themselves, so that ParseServerConfig can catch it alone and let
// other exceptions pass to its caller.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One object of the file: reads known members with their checks and refuses unknown ones (typos).
class Section {
public:
    // Keeps a reference to the object, not a copy, so the JSON document must outlive the Section.
    Section(const json& object, std::string path) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) throw ConfigError(Where() + "must be an object");
    }

    // Records the name even when the member is missing, since Done compares against what was asked
    // for. A JSON null counts as missing, so "port": null keeps the default.
    const json* Find(const char* name) {
        seen_.insert(name);
        auto it = object_.find(name);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }

    Section Child(const char* name) {
        // Static because the returned Section refers to it after this call ends. An absent section
        // is thus read as an empty object: its readers find nothing and its Done passes.
        static const json kEmpty = json::object();
        const json* value = Find(name);
        return Section(value ? *value : kEmpty, path_ + name + ".");
    }

    template <class Int>
    void Integer(const char* name, Int& out, int64_t min, int64_t max) {
        const json* value = Find(name);
        if (!value) return;
        // A number written with a fraction is refused even when it is whole: 5 passes, 5.0 does
        // not.
        if (!value->is_number_integer()) throw ConfigError(Where(name) + "must be an integer");
        int64_t n = value->get<int64_t>();
        if (n < min || n > max) {
            throw ConfigError(Where(name) + "must be between " + std::to_string(min) + " and " + std::to_string(max));
        }
        // The ranges that Parse passes fit the types of their fields, so this cast keeps the
        // value; a wider range needs a look at the field's type first.
        out = Int(n);
    }

    void Chance(const char* name, double& out) {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_number()) throw ConfigError(Where(name) + "must be a number");
        double d = value->get<double>();
        // Written as a negated "in range" test so that a NaN, which fails both comparisons, would
        // be refused too. Both ends are allowed, and a plain integer 0 or 1 is accepted.
        if (!(d >= 0.0 && d <= 1.0)) throw ConfigError(Where(name) + "must be between 0 and 1");
        out = d;
    }

    void Bool(const char* name, bool& out) {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_boolean()) throw ConfigError(Where(name) + "must be true or false");
        out = value->get<bool>();
    }

    // An empty text is accepted here and replaces the default; settings that may not be empty are
    // caught by the checks at the end of Parse.
    void Text(const char* name, std::string& out) {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_string()) throw ConfigError(Where(name) + "must be a text");
        out = value->get<std::string>();
    }

    // An empty text counts as not set and leaves the field as it was. With baseDir "/srv/conf",
    // "../certs/a.pem" becomes "/srv/certs/a.pem"; the ".." is resolved on the text alone, without
    // looking at the disk or following symbolic links.
    void Path(const char* name, std::filesystem::path& out, const std::filesystem::path& baseDir) {
        std::string text;
        Text(name, text);
        if (text.empty()) return;
        std::filesystem::path path(text);
        out = path.is_relative() ? (baseDir / path).lexically_normal() : path;
    }

    void Texts(const char* name, std::vector<std::string>& out) {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_array()) throw ConfigError(Where(name) + "must be a list of texts");
        // The list in the file replaces the earlier one instead of adding to it, so an empty list
        // leaves no entries.
        out.clear();
        for (const json& item : *value) {
            if (!item.is_string() || item.get<std::string>().empty()) {
                throw ConfigError(Where(name) + "must be a list of texts that are not empty");
            }
            out.push_back(item.get<std::string>());
        }
    }

    // Refuses members that no reader asked for.
    void Done() const {
        // Must run after the last reader of this Section, or a valid member not yet asked for
        // would be refused as unknown.
        for (const auto& [key, value] : object_.items()) {
            if (!seen_.count(key)) throw ConfigError("unknown setting '" + path_ + key + "'");
        }
    }

    // Builds the start of an error text from the dotted path: path "listen." and name "port" give
    // "setting 'listen.port' ", with the blank that the message continues from.
    std::string Where(const char* name = "") const { return "setting '" + path_ + name + "' "; }

private:
    const json& object_;
    std::string path_;
    std::set<std::string> seen_;
};

void Require(bool ok, const std::string& message) {
    if (!ok) throw ConfigError(message);
}

constexpr int64_t kMaxAmount = 100000000;  // one million yuan, far beyond any real packet

ServerConfig Parse(const json& doc, const std::filesystem::path& baseDir) {
    ServerConfig config;
    // Set before the file is read, so that day_utc_offset_minutes can override it. It is taken
    // once per parse: a later clock change, such as summer time, does not move the start of the
    // day in this config.
    config.economy.dayUtcOffsetMinutes = LocalUtcOffsetMinutes();
    Section root(doc, "");

    Section listen = root.Child("listen");
    listen.Text("host", config.host);
    listen.Integer("port", config.port, 0, 65535);
    listen.Integer("threads", config.threads, 1, 1024);
    listen.Integer("keep_alive_max_count", config.keepAliveMaxCount, 1, 100000);
    listen.Integer("keep_alive_timeout_s", config.keepAliveTimeoutS, 1, 3600);
    listen.Integer("max_body_bytes", config.maxBodyBytes, 256, 16 << 20);
    listen.Integer("handshake_timeout_s", config.handshakeTimeoutS, 1, 3600);
    listen.Integer("head_timeout_s", config.headTimeoutS, 1, 3600);
    listen.Integer("body_timeout_s", config.bodyTimeoutS, 1, 3600);
    listen.Integer("max_connections", config.maxConnections, 1, 1000000);
    listen.Integer("max_connections_per_address", config.maxConnectionsPerAddress, 1, 1000000);
    listen.Done();

    Section tls = root.Child("tls");
    tls.Path("cert", config.certFile, baseDir);
    tls.Path("key", config.keyFile, baseDir);
    tls.Path("ca", config.caFile, baseDir);
    tls.Done();

    Section cipher = root.Child("cipher");
    cipher.Text("KEY", config.KEY);
    cipher.Text("IV", config.IV);
    cipher.Done();

    root.Path("database", config.database, baseDir);
    Section postgres = root.Child("postgres");
    postgres.Text("connect", config.postgres);
    // The minimum is 1, so the default 0 (threads + 1) is chosen by leaving the setting out, not
    // by writing 0.
    postgres.Integer("connections", config.databaseConnections, 1, 1000);
    postgres.Done();

    Section log = root.Child("log");
    log.Path("file", config.logFile, baseDir);
    log.Bool("requests", config.logRequests);
    log.Done();

    Section remote = root.Child("remote_config");
    remote.Path("file", config.remoteConfigFile, baseDir);
    remote.Bool("encipher", config.encipherRemoteConfig);
    remote.Done();

    Section accounts = root.Child("accounts");
    accounts.Integer("starts_per_uuid_per_hour", config.economy.starts.perUuidPerHour, 0, 1000000);
    accounts.Integer("starts_per_address_per_hour", config.economy.starts.perAddressPerHour, 0, 1000000);
    accounts.Done();

    root.Integer("random_seed", config.randomSeed, 0, INT64_MAX);
    // Minutes east of UTC, from -840 to 840.
    root.Integer("day_utc_offset_minutes", config.economy.dayUtcOffsetMinutes, -14 * 60, 14 * 60);

    RewardRules& reward = config.economy.reward;
    Section rewardSection = root.Child("reward");
    rewardSection.Integer("first_amount", reward.firstAmount, 1, kMaxAmount);
    rewardSection.Integer("min_amount", reward.minAmount, 1, kMaxAmount);
    rewardSection.Integer("max_amount", reward.maxAmount, 1, kMaxAmount);
    rewardSection.Integer("daily_max", reward.dailyMax, 0, 1000000);
    rewardSection.Done();

    Section redraw = root.Child("redraw");
    redraw.Integer("threshold", config.economy.redraw.threshold, 1, kMaxAmount);
    redraw.Done();

    BattleRules& battle = config.economy.battle;
    Section b = root.Child("battle");
    b.Integer("group_size", battle.groupSize, 1, 20);
    b.Chance("win_chance", battle.winChance);
    b.Integer("credit_min", battle.creditMin, 1, kMaxAmount);
    b.Integer("credit_max", battle.creditMax, 1, kMaxAmount);
    b.Integer("opponent_total_min", battle.opponentTotalMin, 1, kMaxAmount);
    b.Integer("opponent_total_max", battle.opponentTotalMax, 1, kMaxAmount);
    b.Integer("day_count", battle.dayCount, 0, 10000);
    b.Integer("video_count", battle.videoCount, 0, 10000);
    b.Integer("group_lifetime_s", battle.groupLifetimeS, 0, 366 * 86400);
    b.Chance("rob_chance", battle.robChance);
    b.Integer("rob_min", battle.robMin, 1, kMaxAmount);
    b.Integer("rob_max", battle.robMax, 1, kMaxAmount);
    b.Integer("rob_min_interval_s", battle.robMinIntervalS, 0, 366 * 86400);
    b.Chance("revenge_win_chance", battle.revengeWinChance);
    b.Integer("history_limit", battle.historyLimit, 1, 1000);
    b.Texts("names", battle.names);
    b.Done();

    // Comes after the last root reader; Child also goes through Find, which is how the section
    // names themselves count as known.
    root.Done();

    Require(!config.host.empty(), "setting 'listen.host' must not be empty");
    Require(!config.certFile.empty() && !config.keyFile.empty(), "settings 'tls.cert' and 'tls.key' are required");
    Require(!config.KEY.empty(), "setting 'cipher.KEY' is required");
    // Counts bytes, not characters: a character outside ASCII takes two or more bytes in UTF-8.
    Require(config.IV.size() == 16, "setting 'cipher.IV' must be 16 bytes");
    // The two emptiness tests must differ, so exactly one store is named: both set or both missing
    // is refused.
    Require(config.database.empty() != config.postgres.empty(),
            "one of the settings 'database' (an SQLite file) and 'postgres.connect' is required, not both");
    Require(!config.remoteConfigFile.empty(), "setting 'remote_config.file' is required");
    // Compares values after defaults are merged, so setting one end alone can fail: min_amount 500
    // without max_amount meets the default 300 and is refused. The other pairs below behave the
    // same way.
    Require(reward.minAmount <= reward.maxAmount, "setting 'reward.min_amount' must not exceed 'reward.max_amount'");
    Require(battle.creditMin <= battle.creditMax, "setting 'battle.credit_min' must not exceed 'battle.credit_max'");
    Require(battle.opponentTotalMin <= battle.opponentTotalMax,
            "setting 'battle.opponent_total_min' must not exceed 'battle.opponent_total_max'");
    Require(battle.robMin <= battle.robMax, "setting 'battle.rob_min' must not exceed 'battle.rob_max'");
    return config;
}

}  // namespace

std::optional<ServerConfig> ParseServerConfig(const std::string& text, const std::filesystem::path& baseDir,
                                              std::string* error) {
    // The third argument turns parse exceptions off, so malformed text comes back as a discarded
    // value, tested next.
    json doc = json::parse(text, nullptr, false, true);  // comments allowed: a hand-edited file
    if (doc.is_discarded()) {
        if (error) *error = "the configuration is not JSON";
        return std::nullopt;
    }
    try {
        return Parse(doc, baseDir);
    } catch (const ConfigError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<ServerConfig> LoadServerConfig(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the configuration file " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which is then refused as not JSON.
    text << in.rdbuf();
    std::optional<ServerConfig> config =
        ParseServerConfig(text.str(), std::filesystem::absolute(file).parent_path(), error);
    if (!config && error) *error = file.string() + ": " + *error;
    // Set only here; a config parsed straight from text keeps configFile empty.
    if (config) config->configFile = std::filesystem::absolute(file);
    return config;
}

int32_t LocalUtcOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, with any summer time included: 28800 gives 480, and
    // zones west of UTC give negative values.
    return int32_t(local.tm_gmtoff / 60);
}

}  // namespace refserver
