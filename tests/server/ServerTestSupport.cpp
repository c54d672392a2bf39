/*
 * Gives the server tests two ways to play: ServiceHarness calls the service directly in this
 * process, and TestClient sends the same records enciphered over HTTPS. Either way a test first
 * calls Start, which opens an account and yields the token that later calls carry. The harness
 * hands its token back for the test to pass on, while the client also keeps it and sends it by
 * itself. CheckMoney and CountRows then read the database directly, to compare what was stored
 * with what was answered. When PostgreSQL is chosen, a global test environment brackets the whole
 * run with the shared cluster.
 */
#include "ServerTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace servertest {

namespace {

// With VANTLE_TEST_DATABASE=postgres the storage tests share one throw-away cluster, started before the first
// and stopped after the last; without PostgreSQL's programs they are skipped, saying why.
class PostgresEnvironment : public ::testing::Environment {
public:
    // The programs are looked for before Shared() is first called, so a machine without them skips
    // instead of trying to start a cluster.
    void SetUp() override {
        if (!testsupport::TestsUsePostgres()) return;
        if (testsupport::PostgresCluster::Binaries().empty()) {
            GTEST_SKIP() << "PostgreSQL is not installed (no initdb and pg_ctl found; tools/install-deps.sh installs "
                            "them): the PostgreSQL storage tests are skipped";
        }
        testsupport::PostgresCluster::Shared();
    }
    // Repeats the conditions of SetUp, so that Shared() is not called here in a run that never
    // started the cluster.
    void TearDown() override {
        if (testsupport::TestsUsePostgres() && !testsupport::PostgresCluster::Binaries().empty()) {
            testsupport::PostgresCluster::Shared().Stop();
        }
    }
};

// The initializer runs before main, so linking this file is enough to register the environment.
// GoogleTest takes ownership and deletes it.
[[maybe_unused]] ::testing::Environment* const kPostgresEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace

std::string PathOf(OPERATION op) { return std::string(ThirdInnerSdk::OperationPath(op)); }

// The inner select sums the ledger account by account, and coalesce turns the null of an account
// without entries into 0. Accounts with balance and ledger 100/100 and 50/30 give sums of 150 and
// 130 and one mismatch.
MoneyCheck CheckMoney(refserver::Storage& storage) {
    refserver::Storage::Lease db = storage.Acquire();
    MoneyCheck check;
    refserver::Query query = db->Prepare(
        "SELECT a.balance, (SELECT coalesce(sum(amount), 0) FROM ledger l WHERE l.account_id = a.id) FROM accounts a");
    while (query.Step()) {
        int64_t balance = query.Int(0), ledger = query.Int(1);
        check.balanceSum += balance;
        check.ledgerSum += ledger;
        // Compared per account because errors can cancel out in the sums: one account 10 too high
        // and another 10 too low leave them equal.
        if (balance != ledger) ++check.mismatchedAccounts;
        if (balance < 0) ++check.negativeBalances;
    }
    return check;
}

// A table name cannot be a bound parameter, so it is pasted into the SQL and must be a plain name
// from the test's own code. An empty table gives 0; -1 means the query returned no row.
int64_t CountRows(refserver::Storage& storage, const std::string& table) {
    refserver::Storage::Lease db = storage.Acquire();
    refserver::Query query = db->Prepare(("SELECT count(*) FROM " + table).c_str());
    return query.Step() ? query.Int(0) : -1;
}

// `tune` runs after the defaults, so it can override them, and before the service is built on
// them. The service reads the time through the lambda, so a test moves the clock by storing to
// nowMs. The fixed seed makes the random sequence the same in each run.
ServiceHarness::ServiceHarness(std::function<void(refserver::Economy&)> tune) {
    economy.dayUtcOffsetMinutes = 0;
    economy.battle.robChance = 0.0;
    if (tune) tune(economy);
    database = testsupport::TestDatabase(dir.Path());
    storage = std::make_unique<refserver::Storage>(database, 2);
    random = std::make_unique<refserver::Random>(424242);
    service = std::make_unique<refserver::Service>(*storage, economy, *random, [this] { return nowMs.load(); }, false);
}

HttpPackage ServiceHarness::CallText(const std::string& path, const std::string& plain, const std::string& token) {
    return service->Handle(path, token, plain, peer).package;
}

refserver::ServerConfig ServiceHarness::AdminConfig() const {
    refserver::ServerConfig config;
    config.database = database.file;
    config.postgres = database.postgres;
    return config;
}

std::string ServiceHarness::Start(const std::string& uuid) {
    ThirdInnerSdk::PostUserInfo user;
    user.uuid = uuid;
    user.location = "CN";
    user.product = 1;
    user.version = 100;
    HttpPackage reply = Call(OPERATION::START_USER_ACCOUNT, user, "");
    // Thrown rather than asserted, as GoogleTest's fatal assertions cannot be used in a function
    // that returns a value.
    if (!reply.IsSuccess()) throw std::runtime_error("account start failed: " + reply.msg);
    return DataOf<ThirdInnerSdk::UserAccountSettings>(reply).token;
}

TestClient::TestClient(int port) : http("127.0.0.1", port) {
    http.set_ca_cert_path((DevCerts() / "ca.pem").c_str());
    http.enable_server_certificate_verification(true);
    http.set_connection_timeout(10);
    http.set_read_timeout(20);
    // Later calls reuse the connection; the scale-out test relies on this when it connects its
    // callers before the rush.
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
}

TestClient::Reply TestClient::Post(const std::string& path, const std::string& plain) {
    std::optional<std::string> body = ThirdInnerSdk::AesUtil::encryptWithAES(kKey, kIv, plain);
    // If enciphering fails, an empty body is posted, and the test sees whatever the server answers
    // to that.
    return PostRaw(path, body.value_or(""));
}

TestClient::Reply TestClient::PostRaw(const std::string& path, const std::string& body) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    httplib::Headers headers = {{"token", token}, {"salt", ""}, {"User-Agent", "Android Client"}};
    auto result = http.Post(("/api/app/fc/" + path + "?" + std::to_string(ms.count())).c_str(), headers, body,
                            "application/json;charset=utf-8");
    Reply reply;
    // Without an HTTP answer the reply keeps its defaults: status 0, empty body, no package.
    if (!result) return reply;
    reply.httpStatus = result->status;
    reply.body = result->body;
    // A body that does not decipher or parse leaves `package` empty, but status and raw body are
    // kept, so a test can still examine such an answer.
    if (std::optional<std::string> plain = ThirdInnerSdk::AesUtil::decryptWithAES(kKey, kIv, result->body)) {
        reply.package = ThirdInnerSdk::ParseRecord<HttpPackage>(*plain);
    }
    return reply;
}

std::string TestClient::Start(const std::string& uuid) {
    ThirdInnerSdk::PostUserInfo user;
    user.uuid = uuid;
    user.location = "CN";
    user.product = 1;
    user.version = 100;
    Reply reply = Call(OPERATION::START_USER_ACCOUNT, user);
    if (!reply.package || !reply.package->IsSuccess()) throw std::runtime_error("account start failed");
    token = DataOf<ThirdInnerSdk::UserAccountSettings>(*reply.package).token;
    return token;
}

}  // namespace servertest
