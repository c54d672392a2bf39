// Seeded fuzzing of request bodies: mutated JSON into the rules, random and mutated bytes into the wire
// edge, and a few over real TLS. The server must answer every one with a protocol answer, never crash,
// never fail internally, and keep its money consistent.
#include "ServerTestSupport.h"

#include "backend/protocol/Base64.h"
#include "engine/core/Log.h"
#include "server/ApiEndpoint.h"
#include "server/Rules.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

// Every choice is drawn from one generator, so a run's inputs follow from the seed and the order
// of the calls. Adding, dropping or moving a single draw changes everything generated after it.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : random_(seed) {}

    // Yields 0 to n - 1. An n of 0 gives 0 without a draw, since a remainder by zero is undefined.
    uint32_t Below(uint32_t n) { return n ? random_() % n : 0; }

    // The + 1 makes `max` itself a possible length: Bytes(8) gives 0 to 8 bytes, any of which may
    // be NUL.
    std::string Bytes(std::size_t max) {
        std::string bytes(Below(uint32_t(max) + 1), '\0');
        for (char& c : bytes) c = char(random_());
        return bytes;
    }

    // A JSON value of any kind, to put where a member's value was.
    nlohmann::json AnyValue() {
        switch (Below(9)) {
            case 0: return nullptr;
            case 1: return Below(2) == 1;
            // Moves a 32-bit draw down by 2^31 to cover the signed 32-bit range: a draw of 0
            // becomes -2147483648.
            case 2: return int64_t(random_()) - int64_t(1) * (1LL << 31);
            // One of the three largest 64-bit values, where adding anything much would overflow.
            case 3: return std::numeric_limits<int64_t>::max() - Below(3);
            case 4: return double(random_()) / 7.0;
            case 5: return std::string(Below(300), char('a' + Below(26)));
            case 6: return nlohmann::json::array({1, "x", nullptr});
            case 7: return nlohmann::json::object({{"deep", {{"er", 1}}}});
            default: return -1;
        }
    }

    // One structural or byte-level change to a valid request text.
    std::string Mutate(const std::string& text) {
        // The byte-level cases edit this copy. The two JSON cases return their own text, or break
        // and hand the copy back unchanged when there is no member to change.
        std::string out = text;
        switch (Below(7)) {
            case 0: {
                // With exceptions off, text that does not parse gives a discarded value, which is
                // not an object. Input may well be broken already, by an earlier mutation or
                // because it is ciphertext.
                nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
                if (!doc.is_object() || doc.empty()) break;
                auto it = doc.begin();
                std::advance(it, Below(uint32_t(doc.size())));
                *it = AnyValue();
                return DumpJson(doc);
            }
            case 1: {
                nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
                if (!doc.is_object() || doc.empty()) break;
                auto it = doc.begin();
                std::advance(it, Below(uint32_t(doc.size())));
                doc.erase(it);
                return DumpJson(doc);
            }
            case 2:
                // Flips a single bit: bit 1 turns 'a' (0x61) into 'c' (0x63), and bit 7 makes an
                // ASCII character a byte outside ASCII.
                if (!out.empty()) out[Below(uint32_t(out.size()))] ^= char(1u << Below(8));
                break;
            // The + 1 allows an insertion after the last byte.
            case 3: out.insert(Below(uint32_t(out.size() + 1)), Bytes(8)); break;
            case 4:
                // Removes 1 to 8 bytes; erase stops at the end of the text, so only the start must
                // lie inside it.
                if (!out.empty()) out.erase(Below(uint32_t(out.size())), Below(8) + 1);
                break;
            case 5: out = out.substr(0, Below(uint32_t(out.size() + 1))); break;
            // Doubling a JSON object puts two side by side, which is no longer one JSON value.
            default: out += out; break;
        }
        return out;
    }

private:
    std::mt19937 random_;
};

// Valid requests of every operation, the mutations' seeds.
std::vector<std::pair<OPERATION, std::string>> Seeds(int64_t sig, const std::string& opponent) {
    // The wire-edge test picks from this list with a fixed Below(10), so its length and that
    // number must change together. `sig` and `opponent` go into the battle start alone.
    return {
        {OPERATION::START_USER_ACCOUNT, WriteRecord(PostUserInfo{"CN", "02:00:00:00:00:01", "fuzz-device", "ad", 1, 100})},
        {OPERATION::QUERY_REWARD, WriteRecord(PostRewardInfo{100, "zh"})},
        {OPERATION::PERFORM_REWARD, WriteRecord(PostRewardInfo{100, "zh"})},
        {OPERATION::PERFORM_REDRAW, WriteRecord(PostRedrawInfo{100, "pay", "139", "name"})},
        {OPERATION::REDRAW_HISTORY, WriteRecord(PostRewardInfo{100, "zh"})},
        {OPERATION::BATTLE_HEART, WriteRecord(BasePostInfo{100})},
        {OPERATION::BATTLE_INFOS, WriteRecord(BasePostInfo{100})},
        {OPERATION::REVENGE_INFOS, WriteRecord(PostBattleHistory{1, 100})},
        {OPERATION::BATTLE_HISTORY, WriteRecord(PostBattleHistory{0, 100})},
        {OPERATION::BATTLE_START, WriteRecord(PostBattleStart{0, sig, 50, opponent, 100})},
    };
}

// The echo setting is static and outlives a test, so TearDown turns it on again, also after a
// failed ASSERT.
class Fuzz : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
};

TEST_F(Fuzz, MutatedRequestRecordsGetProtocolAnswers) {
    ServiceHarness harness([](refserver::Economy& economy) {
        economy.battle.robChance = 0.5;
        economy.battle.robMinIntervalS = 0;
        economy.redraw.threshold = 100;
    });
    std::string token = harness.Start("fuzz-device");
    // Fetched before the seeds are built, so that the battle start names a group and an opponent
    // the server itself handed out.
    HttpPackage groupReply = harness.Call(OPERATION::BATTLE_INFOS, BasePostInfo{100}, token);
    BattleInfos group = DataOf<BattleInfos>(groupReply);
    // kCodeServerError is left out on purpose: an internal failure must fail the test even though
    // it is a well-formed answer.
    const std::set<int32_t> allowed = {200, refserver::kCodeBadRequest, refserver::kCodeBadToken, refserver::kCodeRefused};

    Mutator mutator(1234);
    std::vector<std::pair<OPERATION, std::string>> seeds = Seeds(group.sig, group.list[0].name);
    std::map<int32_t, int> codes;
    for (int i = 0; i < 3000; ++i) {
        const auto& [op, seed] = seeds[mutator.Below(uint32_t(seeds.size()))];
        std::string body = mutator.Mutate(seed);
        // A quarter of the bodies are mutated twice, which combines kinds of damage.
        if (mutator.Below(4) == 0) body = mutator.Mutate(body);
        // A start with a fuzzed uuid is a new account whose token this loop does not hold: that is fine.
        HttpPackage reply = harness.CallText(PathOf(op), body, mutator.Below(10) == 0 ? "wrong" : token);
        ++codes[reply.code];
        ASSERT_TRUE(allowed.count(reply.code)) << OperationName(op) << " answered " << reply.code << " " << reply.msg
                                               << " to " << body;
        if (reply.code == 200 && op != OPERATION::START_USER_ACCOUNT) {
            ASSERT_TRUE(reply.HasData()) << OperationName(op);
        }
        // Later calls go on with the token from the newest start. The name is searched for in the
        // raw body, so a start whose uuid merely contains it, such as "xfuzz-device", also hands
        // its token over.
        if (op == OPERATION::START_USER_ACCOUNT && reply.code == 200 && body.find("fuzz-device") != std::string::npos) {
            std::optional<UserAccountSettings> account = ParseRecord<UserAccountSettings>(reply.DataText());
            if (account && !account->token.empty()) token = account->token;  // the device started again
        }
    }
    // Keeps the loop from passing emptily: were nearly all of the 3000 bodies refused, or nearly
    // all accepted, one side of the rules would go untested.
    EXPECT_GT(codes[200], 100) << "mutations that stay valid still work";
    EXPECT_GT(codes[refserver::kCodeBadRequest], 100);
    MoneyCheck money = CheckMoney(*harness.storage);
    EXPECT_EQ(money.mismatchedAccounts, 0);
    EXPECT_EQ(money.negativeBalances, 0);
}

// Calls the endpoint directly, without sockets, so thousands of enciphered bodies run quickly and
// the checks are on HTTP statuses as well as packages.
TEST_F(Fuzz, RandomAndMutatedBodiesAtTheWireEdge) {
    TempDir dir;
    refserver::ServerConfig config = TestConfig(dir.Path());
    refserver::Storage storage(config.database, 2);
    refserver::Random random(99);
    refserver::Service service(storage, config.economy, random, refserver::Service::SystemClock, false);
    refserver::ApiEndpoint endpoint(config, service);

    std::string token;
    {
        // A real start gives the loop a working token; with random ones alone, few bodies would
        // get further than the token check.
        refserver::HttpReply start = endpoint.Handle(
            "user/start", "", *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(PostUserInfo{"CN", "", "wire", "", 1, 100})));
        ASSERT_EQ(start.status, 200);
        std::optional<HttpPackage> package = ParseRecord<HttpPackage>(*AesUtil::decryptWithAES(kKey, kIv, start.body));
        token = DataOf<UserAccountSettings>(*package).token;
    }
    // Besides the real paths there are an empty one, two with "..", and one with a NUL inside,
    // which needs its explicit length of 3 because a plain literal would end at "a".
    const std::vector<std::string> paths = {"user/start",   "award/wheel", "credit/wheel", "user/redraw", "user/history",
                                            "world/heart",  "world/user",  "world/history", "world/add",  "",
                                            "../../etc/passwd", "world/add/../user", std::string("a\0b", 3)};
    // No 5xx status is listed, so an internal error fails the test.
    const std::set<int> allowed = {200, 400, 401, 403, 404};
    Mutator mutator(5678);
    std::vector<std::pair<OPERATION, std::string>> seeds = Seeds(1, "x");
    for (int i = 0; i < 3000; ++i) {
        std::string body;
        // The cases break the body at different depths: raw bytes, sound Base64 of noise, sound
        // ciphertext of noise, damaged ciphertext, and sound ciphertext of a damaged record, which
        // gets as far as the record's parsing.
        switch (mutator.Below(5)) {
            case 0: body = mutator.Bytes(200); break;
            case 1: body = Base64Encode(mutator.Bytes(100)); break;
            case 2: body = *AesUtil::encryptWithAES(kKey, kIv, mutator.Bytes(100)); break;
            // Ciphertext hardly ever parses as a JSON object, so Mutate's two JSON cases, about 2
            // in 7, send it unchanged and valid requests get into the mix.
            case 3: body = mutator.Mutate(*AesUtil::encryptWithAES(kKey, kIv, seeds[mutator.Below(10)].second)); break;
            default:
                body = *AesUtil::encryptWithAES(kKey, kIv, mutator.Mutate(seeds[mutator.Below(10)].second));
        }
        const std::string& path = paths[mutator.Below(uint32_t(paths.size()))];
        // About a third of the calls carry random bytes as token. The token is never refreshed
        // here: the seeds' start names "fuzz-device", not the "wire" account it belongs to.
        refserver::HttpReply reply = endpoint.Handle(path, mutator.Below(3) == 0 ? mutator.Bytes(80) : token, body);
        ASSERT_TRUE(allowed.count(reply.status)) << reply.status << " for a body of " << body.size() << " bytes";
        // A success must also decipher and parse as a package; for the other statuses only the
        // number is checked.
        if (reply.status == 200) {
            std::optional<std::string> plain = AesUtil::decryptWithAES(kKey, kIv, reply.body);
            ASSERT_TRUE(plain);
            ASSERT_TRUE(ParseRecord<HttpPackage>(*plain));
        }
    }
    EXPECT_EQ(CheckMoney(storage).mismatchedAccounts, 0);
}

TEST_F(Fuzz, GarbageOverTlsLeavesTheServerServing) {
    RunningServer running;
    Mutator mutator(42);
    for (int i = 0; i < 60; ++i) {
        TestClient client(running.Port());
        client.token = mutator.Bytes(40);
        // Maps each byte to '!' through 'z' (33 to 122), so no space or line break can split the
        // header. The unsigned cast matters where char is signed, as a negative remainder would
        // fall below '!': 0xFF gives 33 + 255 % 90 = 108, 'l'.
        for (char& c : client.token) c = char('!' + (unsigned char)c % 90);  // header-safe characters
        // Six of the 60 bodies (i = 0, 10, ... 50) are twice the size limit. Those i are even, so
        // they all go to world/add.
        std::string body = i % 10 == 0 ? std::string(running.config.maxBodyBytes * 2, 'Q') : mutator.Bytes(500);
        TestClient::Reply reply = client.PostRaw(i % 2 ? "award/wheel" : "world/add", body);
        EXPECT_NE(reply.httpStatus, 0) << "the server answers";
        EXPECT_NE(reply.httpStatus, 200);
    }
    // A fresh connection and account show that the server still works after the garbage, not
    // merely that it still answers with errors.
    TestClient honest(running.Port());
    honest.Start("after-garbage");
    TestClient::Reply reply = honest.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
    // Must stop the test here, as the next line dereferences the package.
    ASSERT_TRUE(reply.package);
    EXPECT_TRUE(reply.package->IsSuccess());
}

}  // namespace
}  // namespace servertest
