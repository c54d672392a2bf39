// Wire records and their JSON: member names, unknown members skipped, missing ones at their defaults,
// wrong types refused.
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ThirdInnerSdk;

// Collects the top-level names only. The parsed document needs its own variable, since items()
// refers to it during the loop. Text that isn't JSON throws and fails the test.
std::set<std::string> Keys(const std::string& text) {
    std::set<std::string> keys;
    nlohmann::json doc = nlohmann::json::parse(text);
    for (const auto& [key, value] : doc.items()) keys.insert(key);
    return keys;
}

// The records are default-constructed, so this also shows that members at their defaults are still
// written. Comparing whole sets makes a renamed, added or dropped member fail. A new member must
// be entered here too.
TEST(Records, WriteExactlyTheirWireMemberNames) {
    struct Case {
        const char* record;
        std::string text;
        std::set<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"BasePostInfo", WriteRecord(BasePostInfo{}), {"version"}},
        {"PostUserInfo", WriteRecord(PostUserInfo{}),
         {"location", "macAddress", "uuid", "advertisingId", "product", "version"}},
        {"PostRewardInfo", WriteRecord(PostRewardInfo{}), {"version", "lang"}},
        {"PostRedrawInfo", WriteRecord(PostRedrawInfo{}), {"version", "payNumber", "phoneNumber", "name"}},
        {"PostBattleHistory", WriteRecord(PostBattleHistory{}), {"type", "version"}},
        {"PostBattleStart", WriteRecord(PostBattleStart{}), {"type", "sig", "credit", "name", "version"}},
        {"UserAccountSettings", WriteRecord(UserAccountSettings{}),
         {"id", "token", "newUser", "total", "videoMax", "wheelMax", "videoCount", "wheelCount", "bonusCount",
          "bonusMax", "status", "text", "redraw"}},
        {"BaseResponseInfo", WriteRecord(BaseResponseInfo{}), {"total", "credit", "status", "text"}},
        {"RedrawHistoryData", WriteRecord(RedrawHistoryData{}), {"redrawM", "bonusT"}},
        {"BattleHeart", WriteRecord(BattleHeart{}), {"status", "text", "name", "credit"}},
        {"BattleUserInfo", WriteRecord(BattleUserInfo{}), {"name", "total", "credit", "result", "hasBattle"}},
        {"BattleInfos", WriteRecord(BattleInfos{}), {"id", "sig", "dayCount", "videoCount", "list"}},
        {"HistoryUserInfo", WriteRecord(HistoryUserInfo{}), {"type", "credit", "time", "name", "backResult", "backCredit"}},
        {"HistoryInfos", WriteRecord(HistoryInfos{}), {"totalBattle", "totalRevenge", "list"}},
        {"BattleResult", WriteRecord(BattleResult{}), {"status", "text", "total", "credit"}},
        {"HttpPackage", WriteRecord(HttpPackage{}), {"msg", "code", "data"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Keys(c.text), c.keys) << c.record << ": " << c.text;
}

TEST(Records, NestedRecordsRoundTrip) {
    BattleInfos group;
    group.id = "玩家0007";
    // The value is 2^53 + 1. Passing through a double would turn it into 9007199254740992, and the
    // fight request has to send the same number back.
    group.sig = 9007199254740993;  // beyond a double's exact range: must stay an integer
    group.dayCount = 5;
    group.videoCount = 3;
    group.list = {{"阿明", 12345, 123, 1, false}, {"小红", 800, 0, 0, true}};
    std::optional<BattleInfos> back = ParseRecord<BattleInfos>(WriteRecord(group));
    ASSERT_TRUE(back);
    // Comparing written texts covers the members without an equality operator, but a member that
    // the writer drops would be missing on both sides. The direct checks below catch that for a
    // few of them.
    EXPECT_EQ(WriteRecord(*back), WriteRecord(group));
    EXPECT_EQ(back->sig, 9007199254740993);
    ASSERT_EQ(back->list.size(), 2u);
    EXPECT_EQ(back->list[1].name, "小红");
    EXPECT_TRUE(back->list[1].hasBattle);
}

TEST(Records, SkipUnknownMembersAndKeepDefaultsForMissingOrNullOnes) {
    // "future" is unknown and nested, "text" and "newUser" are null, and "id" is absent. None of
    // these may make the parse fail or disturb the members around them.
    std::optional<UserAccountSettings> account = ParseRecord<UserAccountSettings>(
        R"({"token":"t","total":1088,"future":{"deep":[1,2]},"text":null,"newUser":null,"redraw":10000})");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->token, "t");
    EXPECT_EQ(account->total, 1088);
    EXPECT_EQ(account->redraw, 10000);
    EXPECT_EQ(account->id, 0);
    EXPECT_FALSE(account->newUser);
    EXPECT_EQ(account->text, "");

    // A null list element becomes a default record instead of being dropped, so the later elements
    // keep their positions.
    std::optional<HistoryInfos> history = ParseRecord<HistoryInfos>(R"({"totalBattle":2,"list":[null,{"name":"a"}]})");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->totalRevenge, 0);
    ASSERT_EQ(history->list.size(), 2u);
    EXPECT_EQ(history->list[0].name, "");
    EXPECT_EQ(history->list[1].name, "a");

    std::optional<BaseResponseInfo> empty = ParseRecord<BaseResponseInfo>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(WriteRecord(*empty), WriteRecord(BaseResponseInfo{}));
}

TEST(Records, RefuseTextsThatAreNotTheRecord) {
    struct Case {
        const char* text;
        const char* errorFragment;
    };
    // Numbers must be whole and fit 32 bits: 2147483648 and -2147483649 lie one step outside the
    // range. A number in quotes is not converted, and the error text names the member at fault.
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {"[1,2]", "expected an object"},
        {R"("text")", "expected an object"},
        {R"({"total":"5"})", "member 'total'"},
        {R"({"total":1.5})", "member 'total'"},
        {R"({"total":2147483648})", "member 'total'"},
        {R"({"total":-2147483649})", "member 'total'"},
        {R"({"text":5})", "member 'text'"},
        {R"({"credit":true})", "member 'credit'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseRecord<BaseResponseInfo>(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    // A bool member takes only true or false, so 1 is refused. In the nested case below, the error
    // must name the member inside the list element, not just the list.
    EXPECT_FALSE(ParseRecord<UserAccountSettings>(R"({"newUser":1})", &error));
    EXPECT_NE(error.find("newUser"), std::string::npos);
    EXPECT_FALSE(ParseRecord<BattleInfos>(R"({"list":{}})", &error));
    EXPECT_FALSE(ParseRecord<BattleInfos>(R"({"list":[{"hasBattle":"yes"}]})", &error));
    EXPECT_NE(error.find("hasBattle"), std::string::npos) << error;
    // The lowest 32-bit value is still accepted, and so is 3.0, because it is a whole number even
    // though it is written with a fraction.
    EXPECT_TRUE(ParseRecord<BaseResponseInfo>(R"({"total":-2147483648,"credit":3.0})"));
}

// The bytes 0xFF and 0xFE never occur in UTF-8, and the JSON library's default is to throw on them
// when writing. A name typed by the player must not stop the request, so the test asks only for
// valid JSON, not for a particular replacement.
TEST(Records, InvalidUtf8IsReplacedWhenWritten) {
    PostRedrawInfo redraw;
    redraw.name = "\xff\xfe";
    std::string text = WriteRecord(redraw);
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;
}

// Reading takes two steps: the envelope is parsed first, then its data text is parsed again as the
// record that belongs to the operation.
TEST(HttpPackage, CarriesTheReplyRecordAsItsData) {
    BaseResponseInfo reply{1100, 100, 0, ""};
    HttpPackage package = SuccessPackage(reply);
    std::optional<HttpPackage> back = ParseRecord<HttpPackage>(WriteRecord(package));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsSuccess());
    ASSERT_TRUE(back->HasData());
    std::optional<BaseResponseInfo> data = ParseRecord<BaseResponseInfo>(back->DataText());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->total, 1100);
    EXPECT_EQ(data->credit, 100);

    // The data may also be a bare list. The expected text has bonusT before redrawM because the
    // JSON library sorts object members by name.
    HttpPackage history = SuccessPackage(std::vector<RedrawHistoryData>{{"W1", 5}, {"W2", 6}});
    EXPECT_EQ(history.DataText(), R"([{"bonusT":5,"redrawM":"W1"},{"bonusT":6,"redrawM":"W2"}])");

    // A missing data member is no parse error. The envelope still reads, with its code and
    // message, and HasData tells the caller that there is no record to unwrap.
    std::optional<HttpPackage> failure = ParseRecord<HttpPackage>(R"({"code":500,"msg":"x"})");
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->IsSuccess());
    EXPECT_FALSE(failure->HasData());
    EXPECT_EQ(failure->msg, "x");
    EXPECT_FALSE(ParseRecord<HttpPackage>(R"({"code":"200"})"));
}

}  // namespace
