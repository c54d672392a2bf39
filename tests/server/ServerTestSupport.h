#pragma once
// Shared by the server tests: a service on a temporary database with a clock the test moves, and a TLS client
// speaking the protocol. Temporary folders, certificates and the running server come from tests/support.

#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "server/BackendServer.h"
#include "server/Service.h"
#include "server/Storage.h"
#include "support/PostgresCluster.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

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

using testsupport::DevCerts;
using testsupport::kIv;
using testsupport::kKey;
using testsupport::RunningServer;
using testsupport::TempDir;
using testsupport::TestConfig;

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
    // A configuration naming this harness's database, for the operator's commands.
    refserver::ServerConfig AdminConfig() const;

    refserver::Economy economy;
    std::atomic<int64_t> nowMs{1700000000000};
    std::string peer;  // the source address requests come from; "" = unknown
    TempDir dir;
    refserver::Storage::Target database;  // SQLite in `dir`, or PostgreSQL (VANTLE_TEST_DATABASE=postgres)
    std::unique_ptr<refserver::Storage> storage;
    std::unique_ptr<refserver::Random> random;
    std::unique_ptr<refserver::Service> service;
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
