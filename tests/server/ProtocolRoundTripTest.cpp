// The protocol over real TLS on loopback with certificates made at test time: every operation answers its
// records, the remote configuration is served plain or enciphered, and what is not the protocol is refused.
#include "ServerTestSupport.h"

#include "engine/core/Log.h"
#include "server/Rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

// Reads in binary mode so that served bodies can be compared with the file byte for byte. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProtocolOverTls : public ::testing::Test {
protected:
    // Declared before the client, which needs its port: members are built in this order and
    // destroyed in reverse, so the client goes before its server does.
    RunningServer running{[](refserver::ServerConfig& config) {
        // The first packet of 150 exceeds the threshold of 100, so one packet is enough to ask for
        // a withdrawal. Chances of 1.0 take luck out of the robbery and the fight asserted below.
        config.economy.redraw.threshold = 100;
        config.economy.reward.firstAmount = 150;
        config.economy.battle.robChance = 1.0;
        config.economy.battle.winChance = 1.0;
        // Request lines must be on, or the search for secrets would pass on an empty log.
        config.logRequests = true;
    }};
    TestClient client{running.Port()};
};

TEST_F(ProtocolOverTls, EveryOperationAnswersWithItsRecords) {
    engine::LogCapture log;
    PostUserInfo user{"CN", "02:00:00:00:00:00", "round-trip-device", "ad-id", 1, 100};
    TestClient::Reply start = client.Call(OPERATION::START_USER_ACCOUNT, user);
    ASSERT_EQ(start.httpStatus, 200);
    ASSERT_TRUE(start.package && start.package->IsSuccess());
    UserAccountSettings account = DataOf<UserAccountSettings>(*start.package);
    EXPECT_TRUE(account.newUser);
    EXPECT_EQ(account.token.size(), 64u);
    EXPECT_EQ(account.redraw, 100);
    client.token = account.token;

    // EXPECT is used because GoogleTest's ASSERT macros return no value and cannot stand in a
    // lambda that returns one. A missing envelope becomes a default HttpPackage, so nothing empty
    // is dereferenced here.
    auto ok = [&](OPERATION op, const TestClient::Reply& reply) {
        EXPECT_EQ(reply.httpStatus, 200) << OperationName(op);
        EXPECT_TRUE(reply.package && reply.package->IsSuccess() && reply.package->HasData())
            << OperationName(op) << ": " << (reply.package ? reply.package->msg : "no envelope");
        return reply.package ? *reply.package : HttpPackage{};
    };
    // The query only decides the packet; PERFORM_REWARD then credits it. The account is new, so
    // the total becomes 0 + 150 = 150.
    BaseResponseInfo query = DataOf<BaseResponseInfo>(ok(OPERATION::QUERY_REWARD, client.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"})));
    EXPECT_EQ(query.credit, 150);
    BaseResponseInfo credit = DataOf<BaseResponseInfo>(ok(OPERATION::PERFORM_REWARD, client.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"})));
    EXPECT_EQ(credit.total, 150);

    // Has to come before REVENGE_INFOS: the robbery reported here is the single row expected in
    // that list.
    BattleHeart heart = DataOf<BattleHeart>(ok(OPERATION::BATTLE_HEART, client.Call(OPERATION::BATTLE_HEART, BasePostInfo{100})));
    EXPECT_EQ(heart.status, refserver::kHeartRobbed);
    BattleInfos group = DataOf<BattleInfos>(ok(OPERATION::BATTLE_INFOS, client.Call(OPERATION::BATTLE_INFOS, BasePostInfo{100})));
    ASSERT_FALSE(group.list.empty());
    HistoryInfos revenge = DataOf<HistoryInfos>(ok(OPERATION::REVENGE_INFOS, client.Call(OPERATION::REVENGE_INFOS, PostBattleHistory{1, 100})));
    ASSERT_EQ(revenge.list.size(), 1u);
    BattleUserInfo row = group.list[0];
    // The request hands back the group's sig and the row's credit and name just as BATTLE_INFOS
    // gave them. With winChance at 1.0 the fight pays exactly the row's credit.
    BattleResult fight = DataOf<BattleResult>(ok(OPERATION::BATTLE_START,
        client.Call(OPERATION::BATTLE_START, PostBattleStart{0, group.sig, row.credit, row.name, 100})));
    EXPECT_EQ(fight.credit, row.credit);
    HistoryInfos history = DataOf<HistoryInfos>(ok(OPERATION::BATTLE_HISTORY, client.Call(OPERATION::BATTLE_HISTORY, PostBattleHistory{0, 100})));
    ASSERT_EQ(history.list.size(), 1u);
    EXPECT_EQ(history.list[0].name, row.name);

    PostRedrawInfo redraw{100, "secret-pay@example.com", "13912345678", "李秘密"};
    BaseResponseInfo withdrawn = DataOf<BaseResponseInfo>(ok(OPERATION::PERFORM_REDRAW, client.Call(OPERATION::PERFORM_REDRAW, redraw)));
    EXPECT_EQ(withdrawn.status, refserver::kRedrawUnderReview);
    // The data is a bare array, not a record with a list member, so it is inspected as JSON
    // without DataOf.
    HttpPackage list = ok(OPERATION::REDRAW_HISTORY, client.Call(OPERATION::REDRAW_HISTORY, PostRewardInfo{100, "zh"}));
    EXPECT_TRUE(list.data.is_array());
    EXPECT_EQ(list.data.size(), 1u);

    // Personal data and the token never reach the log, while each request did leave a line.
    EXPECT_TRUE(log.Contains("PERFORM_REDRAW account"));
    for (const std::string& secret : {account.token, redraw.payNumber, redraw.phoneNumber, redraw.name}) {
        EXPECT_EQ(log.Count(secret), 0u) << "logged: " << secret;
    }
    EXPECT_EQ(CheckMoney(running.server->GetStorage()).mismatchedAccounts, 0);
}

TEST_F(ProtocolOverTls, TheRemoteConfigurationIsServedAsTheFileSays) {
    auto result = client.http.Get("/admin/main/VantlePuzzle/android/android_config.json?1700000000000");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, ReadFile(running.config.remoteConfigFile));

    // A second server is needed because the setting is part of the configuration it starts with.
    // The expected text is still the first server's file, so both must serve the same content.
    RunningServer enciphered([](refserver::ServerConfig& config) { config.encipherRemoteConfig = true; });
    TestClient other(enciphered.Port());
    auto secret = other.http.Get("/admin/main/VantlePuzzle/android/android_config.json");
    ASSERT_TRUE(secret);
    // Failing to parse as JSON would also fit a garbled body, so the next check deciphers it and
    // demands the exact file.
    EXPECT_FALSE(nlohmann::json::accept(secret->body)) << "enciphered: not JSON as it travels";
    EXPECT_EQ(AesUtil::decryptWithAES(kKey, kIv, secret->body), ReadFile(running.config.remoteConfigFile));
}

TEST_F(ProtocolOverTls, WhatIsNotTheProtocolIsRefused) {
    client.Start("refusals");
    struct Case {
        const char* what;
        std::string path, body;
        int status;
    };
    std::string otherKey = AesUtil::encryptWithAES("another-key-14", kIv, R"({"version":100})").value();
    // Each row isolates one cause. The unknown path gets a properly enciphered body, so the 404 is
    // due to the path alone; the oversized body is one byte over the limit and made of a valid
    // Base64 character, so only its size is in question.
    const std::vector<Case> cases = {
        {"not Base64", "award/wheel", "{\"version\":100}", 400},
        {"enciphered with another key", "award/wheel", otherKey, 400},
        {"an empty body", "award/wheel", "", 400},
        {"an unknown operation", "award/nothing", AesUtil::encryptWithAES(kKey, kIv, "{}").value(), 404},
        {"a body over the size limit", "award/wheel", std::string(running.config.maxBodyBytes + 1, 'A'), 413},
    };
    for (const Case& c : cases) {
        TestClient::Reply reply = client.PostRaw(c.path, c.body);
        EXPECT_EQ(reply.httpStatus, c.status) << c.what;
    }
    // Post enciphers the text, unlike PostRaw, so the server can read it and finds no JSON. The
    // status is 400 as before, but the reply now carries an envelope.
    TestClient::Reply notJson = client.Post("award/wheel", "not json");
    EXPECT_EQ(notJson.httpStatus, 400);
    ASSERT_TRUE(notJson.package) << "a decipherable request gets an enciphered envelope";
    EXPECT_EQ(notJson.package->code, refserver::kCodeBadRequest);

    client.token = "";
    TestClient::Reply noToken = client.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
    EXPECT_EQ(noToken.httpStatus, 401);
    ASSERT_TRUE(noToken.package);
    EXPECT_EQ(noToken.package->code, refserver::kCodeBadToken);
    EXPECT_FALSE(noToken.package->msg.empty());
}

TEST_F(ProtocolOverTls, AClientThatDoesNotTrustTheCertificateCannotTalk) {
    // A CA file that does not exist leaves this client nothing to trust, so the handshake fails
    // and Get gives an empty result. The second client gets the same path with the right CA file,
    // which shows that trust makes the difference.
    httplib::SSLClient stranger("127.0.0.1", running.Port());
    stranger.set_ca_cert_path("/nonexistent/ca.pem");
    stranger.enable_server_certificate_verification(true);
    stranger.set_connection_timeout(5);
    EXPECT_FALSE(stranger.Get("/admin/main/VantlePuzzle/android/android_config.json"));

    httplib::SSLClient byName("localhost", running.Port());
    byName.set_ca_cert_path((DevCerts() / "ca.pem").c_str());
    byName.enable_server_certificate_verification(true);
    auto result = byName.Get("/admin/main/VantlePuzzle/android/android_config.json");
    ASSERT_TRUE(result) << "the certificate names localhost too";
    EXPECT_EQ(result->status, 200);
}

TEST(ServerConfigFile, TheSampleLoadsAndMistakesAreNamed) {
    std::string error;
    std::optional<refserver::ServerConfig> sample =
        refserver::LoadServerConfig(std::filesystem::path(VANTLE_SOURCE_DIR) / "server/vantle-server.sample.json", &error);
    ASSERT_TRUE(sample) << error;
    EXPECT_EQ(sample->port, 8443);
    EXPECT_EQ(sample->KEY, "VantlePuzzle14");
    EXPECT_EQ(sample->economy.redraw.threshold, 10000);
    EXPECT_TRUE(sample->certFile.is_absolute());

    // Members without the outer braces, so that the cases can append their own. The base is parsed
    // alone first: only then can a later refusal be put down to what was added.
    const std::string base = R"("tls":{"cert":"c.pem","key":"k.pem"},"cipher":{"KEY":"k","IV":"0123456789abcdef"},
        "database":"d.db","remote_config":{"file":"r.json"})";
    ASSERT_TRUE(refserver::ParseServerConfig("{" + base + "}", "/srv", &error)) << error;
    std::string onPostgres = base;
    // 17 is the length of the database member with its quotes: 10 + 1 + 6. The commas around it
    // stay, so the text remains valid JSON.
    onPostgres.replace(onPostgres.find(R"("database":"d.db")"), 17, R"("postgres":{"connect":"dbname=vantle","connections":4})");
    std::optional<refserver::ServerConfig> shared = refserver::ParseServerConfig("{" + onPostgres + "}", "/srv", &error);
    ASSERT_TRUE(shared) << error;
    EXPECT_EQ(shared->postgres, "dbname=vantle");
    EXPECT_EQ(shared->databaseConnections, 4);
    EXPECT_TRUE(shared->database.empty());
    // Cutting at the postgres member drops all that follows, so remote_config is put back; the
    // text then lacks nothing but a database.
    EXPECT_FALSE(refserver::ParseServerConfig("{" + onPostgres.substr(0, onPostgres.find(R"("postgres")")) +
                                                  R"("remote_config":{"file":"r.json"}})", "/srv", &error));
    EXPECT_NE(error.find("'database'"), std::string::npos) << "neither database: " << error;
    // Each extra opens with a comma to follow the base and is paired with the text its error must
    // contain. 70000 is above the highest port, 65535; 1.5 is no probability; a minimum of 50
    // exceeds a maximum of 10; "short" has 5 characters where the base's IV has 16. The postgres
    // connection clashes with the database already in the base.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(,"reward":{"frist_amount":5})", "reward.frist_amount"},
        {R"(,"listen":{"port":70000})", "listen.port"},
        {R"(,"battle":{"win_chance":1.5})", "battle.win_chance"},
        {R"(,"reward":{"min_amount":50,"max_amount":10})", "reward.min_amount"},
        {R"(,"redraw":{"threshold":"100"})", "redraw.threshold"},
        {R"(,"cipher":{"KEY":"k","IV":"short"})", "cipher.IV"},
        {R"(,"postgres":{"connect":"dbname=vantle"})", "not both"},
        {R"(,"postgres":{"connections":0})", "postgres.connections"},
    };
    for (const auto& [extra, fragment] : cases) {
        std::string text = "{" + base + extra + "}";
        // A later duplicate member replaces the earlier one, so the bad value is what is read.
        EXPECT_FALSE(refserver::ParseServerConfig(text, "/srv", &error)) << extra;
        EXPECT_NE(error.find(fragment), std::string::npos) << extra << " gave: " << error;
    }
}

TEST(ServerExecutable, PrintsTheGamesSettingsAndRunsAdminCommands) {
    TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(VANTLE_SOURCE_DIR) / "server/android_config.json",
                               dir.Path() / "android_config.json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program reads the file.
    std::ofstream(dir.Path() / "server.json") << R"({"tls":{"cert":")" << (DevCerts() / "server.pem").string()
                                              << R"(","key":")" << (DevCerts() / "server.key").string()
                                              << R"(","ca":"certs/ca.pem"},"cipher":{"KEY":"VantlePuzzle14","IV":"VantleVeskoIV016"},
        "listen":{"port":9443},"database":"x.db","remote_config":{"file":"android_config.json"}})";
    // The quote around the configuration path is left open here; each use below begins with the
    // quote that closes it.
    std::string command = std::string("'") + VANTLE_SERVER_BINARY + "' --config '" + (dir.Path() / "server.json").string();
    FILE* pipe = ::popen((command + "' client-settings").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[1024];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The output has been read to its end by now; pclose waits for the program and returns its
    // exit status.
    EXPECT_EQ(::pclose(pipe), 0);
    nlohmann::json settings = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(settings.is_object()) << out;
    EXPECT_EQ(settings["root"], "https://127.0.0.1:9443/");
    EXPECT_EQ(settings["KEY"], "VantlePuzzle14");
    // The relative "certs/ca.pem" is resolved against the directory of server.json, not the
    // working directory.
    EXPECT_EQ(settings["caFile"], (dir.Path() / "certs/ca.pem").string());

    // Zero means the command itself exited with 0. Listing succeeds even though this database has
    // no withdrawals, while finishing number 1 fails for the same reason.
    EXPECT_EQ(std::system((command + "' admin list-withdrawals >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((command + "' admin finish 1 2>/dev/null").c_str()), 0) << "no such withdrawal";
    EXPECT_NE(std::system((command + "' nonsense 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace servertest
