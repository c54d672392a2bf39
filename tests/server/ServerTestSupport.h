#pragma once
// Shared by the server tests: temporary folders, development certificates made at test time,
// a service on a temporary database with a clock the test moves, and a TLS client speaking the protocol.

#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "server/BackendServer.h"
#include "server/Service.h"
#include "server/Storage.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace servertest {

using ThirdInnerSdk::HttpPackage;
using ThirdInnerSdk::OPERATION;

inline constexpr const char* kKey = "VantlePuzzle14";
inline constexpr const char* kIv = "VantleVeskoIV016";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// ca.pem, server.pem, server.key made once per test process by server/make-dev-certs.sh.
const std::filesystem::path& DevCerts();

// A configuration for tests: any free loopback port, a database in `dir`, quiet request logs, a fixed seed,
// no robberies unless a test asks for them.
refserver::ServerConfig TestConfig(const std::filesystem::path& dir);

// The path of an operation below "api/app/fc/".
std::string PathOf(OPERATION op);

// Sum of the ledger and balance of every account: equal in a sound database.
struct MoneyCheck {
    int64_t ledgerSum = 0;
    int64_t balanceSum = 0;
    int mismatchedAccounts = 0;
    int negativeBalances = 0;
};
MoneyCheck CheckMoney(refserver::Storage& storage);
int64_t CountRows(refserver::Storage& storage, const std::string& table);

// The rules without sockets: a service on a temporary database, driven by plain JSON.
class ServiceHarness {
public:
    explicit ServiceHarness(std::function<void(refserver::Economy&)> tune = nullptr);

    template <class T>
    HttpPackage Call(OPERATION op, const T& record, const std::string& token) {
        return CallText(PathOf(op), ThirdInnerSdk::WriteRecord(record), token);
    }
    HttpPackage CallText(const std::string& path, const std::string& plain, const std::string& token);
    // Starts the account of `uuid` and returns its token.
    std::string Start(const std::string& uuid);

    refserver::Economy economy;
    std::atomic<int64_t> nowMs{1700000000000};
    TempDir dir;
    std::unique_ptr<refserver::Storage> storage;
    std::unique_ptr<refserver::Random> random;
    std::unique_ptr<refserver::Service> service;
};

// The whole server on loopback over TLS.
class RunningServer {
public:
    explicit RunningServer(std::function<void(refserver::ServerConfig&)> tune = nullptr);
    ~RunningServer();
    int Port() const { return server->Port(); }

    TempDir dir;
    refserver::ServerConfig config;
    std::unique_ptr<refserver::BackendServer> server;
};

// A player's client: TLS verified against the development CA, requests enciphered like the game's.
class TestClient {
public:
    explicit TestClient(int port);

    struct Reply {
        int httpStatus = 0;  // 0 = no answer
        std::string body;
        std::optional<HttpPackage> package;  // the deciphered envelope, when there is one
    };

    template <class T>
    Reply Call(OPERATION op, const T& record) {
        return Post(PathOf(op), ThirdInnerSdk::WriteRecord(record));
    }
    // Enciphers `plain` and posts it (with a time suffix, as the game does).
    Reply Post(const std::string& path, const std::string& plain);
    Reply PostRaw(const std::string& path, const std::string& body);
    std::string Start(const std::string& uuid);

    std::string token;
    httplib::SSLClient http;
};

// The data member of a success envelope as record T (fails the test otherwise).
template <class T>
T DataOf(const HttpPackage& package) {
    std::optional<T> record = ThirdInnerSdk::ParseRecord<T>(package.DataText());
    if (!record) throw std::runtime_error("reply data is not the expected record: " + package.DataText());
    return *record;
}

}  // namespace servertest
