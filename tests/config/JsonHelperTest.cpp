/*
 * Pins down how JsonHelper turns records into JSON text and back, and how it caches what it has
 * parsed. Writing is checked against exact strings, and reading against tables of good and bad
 * members together with the warnings they log. The cache tests rely on parsed objects being
 * shared: one text asked for as one type gives the same object until the cache is reset, so the
 * fixture resets it around each test. Keys are 32-bit hashes that can collide, and the last tests
 * force such collisions to show that text and type are still told apart.
 */
#include "config/JsonHelper.h"

#include "TestRecords.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <unordered_map>

namespace {

using namespace config_test;
using engine::LogCapture;
using engine::LogLevel;

struct JsonHelperTest : ::testing::Test {
    void SetUp() override { JsonHelper::ResetCacheForTests(); }
    void TearDown() override { JsonHelper::ResetCacheForTests(); }
    // A fresh capture for each test, so the counts below start from nothing.
    LogCapture log;
};

// ---- Writing -------------------------------------------------------------------------------------------------

TEST_F(JsonHelperTest, ThePlayerRecordIsWrittenMemberForMemberInDeclarationOrder) {
    LaunchRecord record;
    record.startAppCnt = 1;
    record.lastLoginTime = 1714557600;
    record.itemLists[0] = 3;
    // The integer key of itemLists becomes the text "0", because JSON object keys are strings.
    // Members that were not set here are written with their defaults and not left out.
    EXPECT_EQ(JsonHelper::SerializeObject(record),
              R"({"version":0,"startAppCnt":1,"lastLoginTime":1714557600,"hasFreeRedPack":true,)"
              R"("hasFinishTutorial":false,"hasFinishMerge11":false,"itemLists":{"0":3},"hasUseItemHint":true,)"
              R"("bestScore":0,"score":0,"progress":[]})");
}

TEST_F(JsonHelperTest, EveryKindOfMemberHasItsJsonForm) {
    // Unset texts and pointers are written as null, unlike the empty text "". The enum appears as
    // its number, and the float 0.1f appears as 0.1 and not as the digits of its widened double.
    EXPECT_EQ(JsonHelper::SerializeObject(Sample{}),
              R"({"count":7,"big":0,"stamp":0,"flag":true,"ratio":0.1,"exact":0.25,"text":"","name":null,"kind":3,)"
              R"("items":{},"byKind":{},"byName":{},"list":[],"inners":[],"inner":null,"extra":null})");

    Sample full;
    full.count = -5;
    // Above the largest signed 32-bit value, so a detour through int32_t would show as a negative
    // number.
    full.big = 4000000000u;
    full.stamp = 1700000000123;
    full.flag = false;
    full.ratio = 0.8f;
    full.exact = 0.5;
    full.text = "元 \"q\"";
    full.name = "";
    full.kind = Kind::Plain;
    // Given out of order on purpose: integer keys are written in numeric order, -1, 0, 12, and not
    // in text order, where "12" would come before others such as "2".
    full.items = {{12, 1}, {-1, 2}, {0, 3}};
    full.byKind = {{Kind::Gold, "g"}};
    full.byName = {{"b", 1}, {"a", 2}};
    full.list = {1, 2};
    full.inners = {Inner{1, std::nullopt}};
    full.inner = std::make_shared<Inner>(Inner{2, "x"});
    // The free-form member is sorted by key too, so "a" is written ahead of "z".
    full.extra = {{"z", 1}, {"a", {true}}};
    EXPECT_EQ(JsonHelper::SerializeObject(full),
              R"({"count":-5,"big":4000000000,"stamp":1700000000123,"flag":false,"ratio":0.8,"exact":0.5,)"
              R"("text":"元 \"q\"","name":"","kind":0,"items":{"-1":2,"0":3,"12":1},"byKind":{"3":"g"},)"
              R"("byName":{"a":2,"b":1},"list":[1,2],"inners":[{"n":1,"label":null}],"inner":{"n":2,"label":"x"},)"
              R"("extra":{"a":[true],"z":1}})");

    std::shared_ptr<Inner> none;
    EXPECT_EQ(JsonHelper::SerializeObject(none), "null");
}

TEST_F(JsonHelperTest, InvalidUtf8IsReplacedNotThrown) {
    // The byte FF cannot occur in UTF-8 and is written as U+FFFD, whose bytes are EF BF BD. The
    // "b" is a separate literal because it is a hex digit and would otherwise be read as part of
    // the escape.
    Inner inner{1, std::string("a\xff") + "b"};
    EXPECT_EQ(JsonHelper::SerializeObject(inner), "{\"n\":1,\"label\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST_F(JsonHelperTest, WhatIsWrittenReadsBackTheSame) {
    // Limits of the number types and a double with no short decimal form, since these are the
    // first to suffer from a narrower type or from rounding in the text.
    Sample full;
    full.count = std::numeric_limits<int32_t>::min();
    full.big = std::numeric_limits<uint32_t>::max();
    full.stamp = std::numeric_limits<int64_t>::max();
    full.ratio = 3.4028235e38f;
    full.exact = 1.0 / 3.0;
    full.text = "line\nbreak\ttab 元";
    full.name = "named";
    full.kind = Kind::Plain;
    full.items = {{-7, 0}, {2, 9}};
    full.byKind = {{Kind::Plain, "p"}, {Kind::Gold, "g"}};
    full.byName = {{"", 1}};
    full.list = {3, 1, 2};
    full.inners = {Inner{1, "a"}, Inner{2, std::nullopt}};
    full.inner = std::make_shared<Inner>(Inner{5, "five"});
    full.extra = nlohmann::json::parse(R"({"deep":[1,{"x":null}]})");

    std::shared_ptr<Sample> back = JsonHelper::DeserializeObject<Sample>(JsonHelper::SerializeObject(full));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, full.count);
    EXPECT_EQ(back->big, full.big);
    EXPECT_EQ(back->stamp, full.stamp);
    EXPECT_EQ(back->flag, full.flag);
    EXPECT_EQ(back->ratio, full.ratio);
    EXPECT_EQ(back->exact, full.exact);
    EXPECT_EQ(back->text, full.text);
    EXPECT_EQ(back->name, full.name);
    EXPECT_EQ(back->kind, full.kind);
    EXPECT_EQ(back->items, full.items);
    EXPECT_EQ(back->byKind, full.byKind);
    EXPECT_EQ(back->byName, full.byName);
    EXPECT_EQ(back->list, full.list);
    EXPECT_EQ(back->inners, full.inners);
    ASSERT_TRUE(back->inner);
    // Compares the records and not the pointers, because reading creates a new Inner.
    EXPECT_EQ(*back->inner, *full.inner);
    EXPECT_EQ(back->extra, full.extra);
    // A warning here would mean that the reader rejected something the writer produced.
    EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0u);
}

TEST_F(JsonHelperTest, NlohmannsOwnConversionsUseTheSameMapping) {
    // Uses the library's conversions directly, without JsonHelper or its cache. The ordered type
    // keeps the declaration order, while the plain one sorts its keys, so the two cover both kinds
    // of JSON value.
    nlohmann::ordered_json ordered = Inner{4, std::nullopt};
    EXPECT_EQ(ordered.dump(), R"({"n":4,"label":null})");
    nlohmann::json sorted = nlohmann::json::parse(R"({"label":"x","n":"wrong","other":1})");
    EXPECT_EQ(sorted.get<Inner>(), (Inner{0, "x"}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"n\" of Inner"), 1u);
}

TEST_F(JsonHelperTest, FloatsSurviveTheirShortestText) {
    // Includes a third, the largest float, the smallest normal one and negative zero. 16777217
    // does not fit in the 24 bits of a float's significand, so the literal is already 16777216
    // before it is written.
    for (float value : {0.1f, 0.8f, 1.0f / 3.0f, 1e-30f, 16777217.0f, -0.0f, 3.4028235e38f, 1.17549435e-38f}) {
        Sample sample;
        sample.ratio = value;
        auto back = JsonHelper::DeserializeObject<Sample>(JsonHelper::SerializeObject(sample));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ratio, value) << JsonHelper::SerializeObject(sample);
        // -0.0f == 0.0f holds, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(back->ratio), std::signbit(value));
    }
}

// ---- Reading ---------------------------------------------------------------------------------------------------

TEST_F(JsonHelperTest, ReadingSkipsUnknownMembersAndKeepsDefaultsForMissingNullAndWrongOnes) {
    // Missing members and null ones keep the default silently, while a wrong type or range keeps
    // it with one warning. A number counts as an integer if it has no fraction: 3.0 gives 3 but
    // 2.5 is refused, and 3000000000 is beyond the 2147483647 an int32_t can hold. Text is not
    // converted to a number, nor 1 to true. One bad key or value in items costs the whole map.
    struct Case {
        const char* json;
        int32_t count;
        bool flag;
        std::map<int32_t, int32_t> items;
        std::size_t warnings;
        const char* warned;  // member named in the warning
    } cases[] = {
        {R"({"unknown":{"deep":[1]},"count":5})", 5, true, {}, 0, ""},
        {R"({})", 7, true, {}, 0, ""},
        {R"({"count":null,"flag":null})", 7, true, {}, 0, ""},
        {R"({"count":3.0,"flag":false})", 3, false, {}, 0, ""},
        {R"({"count":"5","flag":false})", 7, false, {}, 1, "\"count\" of Sample"},
        {R"({"count":2.5})", 7, true, {}, 1, "\"count\""},
        {R"({"count":3000000000})", 7, true, {}, 1, "\"count\""},
        {R"({"flag":1})", 7, true, {}, 1, "\"flag\""},
        {R"({"items":{"1":2,"-3":4}})", 7, true, {{1, 2}, {-3, 4}}, 0, ""},
        {R"({"items":{"x":2}})", 7, true, {}, 1, "\"items\""},
        {R"({"items":{"1":"2"}})", 7, true, {}, 1, "\"items\""},
        {R"({"items":[[1,2]]})", 7, true, {}, 1, "\"items\""},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto sample = JsonHelper::DeserializeObject<Sample>(c.json);
        ASSERT_TRUE(sample) << c.json;
        EXPECT_EQ(sample->count, c.count) << c.json;
        EXPECT_EQ(sample->flag, c.flag) << c.json;
        EXPECT_EQ(sample->items, c.items) << c.json;
        // No case mentions ratio, so a change to it would mean that a bad member had disturbed its
        // neighbours.
        EXPECT_EQ(sample->ratio, 0.1f) << c.json;
        EXPECT_EQ(log.Count(LogLevel::Warning, ""), c.warnings) << c.json;
        if (c.warnings) {
            EXPECT_EQ(log.Count(LogLevel::Warning, c.warned), 1u) << c.json;
        }
    }
}

TEST_F(JsonHelperTest, NestedRecordsAndTextsThatMayBeUnset) {
    // The bad member sits inside inner, so the warning names Inner and not Sample. In inners, an
    // element that leaves out a member takes that member's default.
    auto sample = JsonHelper::DeserializeObject<Sample>(
        R"({"name":null,"inner":{"n":"bad","label":"kept"},"inners":[{"n":1},{"label":"b"}]})");
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->name, std::nullopt);
    ASSERT_TRUE(sample->inner);
    EXPECT_EQ(*sample->inner, (Inner{0, "kept"}));  // one bad member does not cost the others
    EXPECT_EQ(sample->inners, (std::vector<Inner>{{1, std::nullopt}, {0, "b"}}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"n\" of Inner"), 1u);

    auto named = JsonHelper::DeserializeObject<Sample>(R"({"name":"","inner":null})");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, std::string());  // empty and unset are different
    EXPECT_FALSE(named->inner);
}

TEST_F(JsonHelperTest, RecordsWithStrictMappersOfTheirOwnNestInside) {
    Holder holder;
    holder.lastNetInfo = std::make_shared<StrictRecord>(StrictRecord{"s1", 4});
    std::string text = JsonHelper::SerializeObject(holder);
    // The inner object follows its own mapper, which puts "count" before "sig" although the struct
    // is initialised with sig first.
    EXPECT_EQ(text, R"({"lastNetInfo":{"count":4,"sig":"s1"},"left":-1})");
    auto back = JsonHelper::DeserializeObject<Holder>(text);
    ASSERT_TRUE(back && back->lastNetInfo);
    EXPECT_EQ(back->lastNetInfo->sig, "s1");
    EXPECT_EQ(back->lastNetInfo->count, 4);

    // Its own mapper throws on a bad member: the member keeps its default, the record still reads.
    auto bad = JsonHelper::DeserializeObject<Holder>(R"({"lastNetInfo":{"count":"x"},"left":2})");
    ASSERT_TRUE(bad);
    // The pointer stays null and does not refer to a half-filled record; "left" comes after the
    // failure and is still read.
    EXPECT_FALSE(bad->lastNetInfo);
    EXPECT_EQ(bad->left, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"lastNetInfo\" of Holder"), 1u);
}

TEST_F(JsonHelperTest, TextThatIsNotTheRecordGivesNullAndAnErrorThatDoesNotQuoteIt) {
    // The cases fail in different ways: a text that is cut off, an empty one, a bare word, valid
    // JSON that is an array or a string instead of an object, and a number too large for a double.
    const char* cases[] = {
        R"({"token":"s3cret-token","count":)",
        "",
        R"(s3cret-token)",
        R"(["s3cret-token"])",
        R"("s3cret-token")",
        R"({"token":"s3cret-token","count":1e999})",
    };
    for (const char* text : cases) {
        log.Clear();
        EXPECT_FALSE(JsonHelper::DeserializeObject<Sample>(text)) << text;
        EXPECT_EQ(log.Count(LogLevel::Error, "JsonHelper.DeserializeObject<config_test::Sample>"), 1u) << text;
        // Searches messages of every level, because the text can hold a token and a parser's own
        // error message may quote the input.
        EXPECT_EQ(log.Count("s3cret"), 0u) << text;
    }
}

// ---- The cache -------------------------------------------------------------------------------------------------

TEST_F(JsonHelperTest, TheSameTextAsTheSameTypeIsTheVerySameObject) {
    const std::string text = R"({"n":1,"label":"first"})";
    std::shared_ptr<Inner> first = JsonHelper::DeserializeObject<Inner>(text);
    ASSERT_TRUE(first);
    // Changes the cached object itself, so every later request for this text and type sees 42. A
    // caller that wants to edit the result has to copy it first.
    first->n = 42;
    std::shared_ptr<Inner> second = JsonHelper::DeserializeObject<Inner>(text);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(second->n, 42);  // the change made by the first caller

    // Another type, or another text, is another object.
    std::shared_ptr<OtherInner> other = JsonHelper::DeserializeObject<OtherInner>(text);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->n, 1);
    // The extra space makes this a different text, although it means the same JSON.
    std::shared_ptr<Inner> spaced = JsonHelper::DeserializeObject<Inner>(R"({"n":1, "label":"first"})");
    ASSERT_TRUE(spaced);
    EXPECT_NE(spaced.get(), first.get());
    EXPECT_EQ(spaced->n, 1);

    // One key for the text as Inner, one for it as OtherInner and one for the spaced text. The
    // repeated request added no second entry to its bucket.
    EXPECT_EQ(JsonHelper::caches().size(), 3u);
    EXPECT_EQ(JsonHelper::caches().at(JsonHelper::CacheKey<Inner>(text)).size(), 1u);
}

TEST_F(JsonHelperTest, NullTextIsRememberedAsNull) {
    EXPECT_FALSE(JsonHelper::DeserializeObject<Inner>("null"));
    EXPECT_FALSE(JsonHelper::DeserializeObject<Inner>("null"));
    // The entry exists and holds no object, so a remembered null differs from a text that was not
    // asked for. The JSON word null is a valid answer and logs no error, unlike a text that fails
    // to parse.
    const auto& bucket = JsonHelper::caches().at(JsonHelper::CacheKey<Inner>("null"));
    ASSERT_EQ(bucket.size(), 1u);
    EXPECT_FALSE(bucket[0].object);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u);
}

TEST_F(JsonHelperTest, TheKeyIsTheTextHashPlusTheTypeHashWrappingAround) {
    const std::string text = R"({"n":1})";
    // Added in 64 bits and then cut to the low 32, which spells out the wrap: FFFFFFFF + 2 gives 1
    // 00000001, and the key is 1.
    uint64_t sum = uint64_t(JsonHelper::HashText(text)) + JsonHelper::HashType(typeid(Inner));
    EXPECT_EQ(JsonHelper::CacheKey<Inner>(text), uint32_t(sum & 0xffffffffu));
    EXPECT_EQ(JsonHelper::HashText(""), 2166136261u);   // FNV-1a offset basis
    EXPECT_EQ(JsonHelper::HashText("a"), 0xe40c292cu);  // FNV-1a test vector
}

TEST_F(JsonHelperTest, EveryRequestStampsTheLocalTime) {
    // tm_gmtoff is the number of seconds east of UTC, so a zone two hours ahead adds 7200 to the
    // UTC time.
    auto localNow = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return DateTime::UtcNow().AddSeconds(local.tm_gmtoff);
    };
    const std::string text = R"({"n":2})";
    const uint32_t key = JsonHelper::CacheKey<Inner>(text);
    DateTime before = localNow();
    JsonHelper::DeserializeObject<Inner>(text);
    DateTime first = JsonHelper::cachesActiveTime().at(key);
    JsonHelper::DeserializeObject<Inner>(text);  // a cache hit is stamped too
    DateTime second = JsonHelper::cachesActiveTime().at(key);
    DateTime after = localNow();
    EXPECT_LE(before, first);
    EXPECT_LE(first, second);
    EXPECT_LE(second, after);
    // Shows that the hit wrote a new stamp. It relies on the clock having moved between the two
    // requests.
    EXPECT_NE(first, second);

    JsonHelper::DeserializeObject<Inner>("not json");  // a failed request is a request
    EXPECT_EQ(JsonHelper::cachesActiveTime().count(JsonHelper::CacheKey<Inner>("not json")), 1u);
}

// Two texts {"n":a} and {"n":b} whose keys collide, asked as A and B. The known pair was found by the search
// below, which runs only where type names hash differently (another compiler's mangling).
template <class A, class B>
std::pair<std::string, std::string> CollidingTexts(int knownA, int knownB) {
    auto text = [](int i) { return "{\"n\":" + std::to_string(i) + "}"; };
    // Checked at run time because the key includes a hash of the type, and a pair found for one
    // set of type hashes need not collide under another.
    if (JsonHelper::CacheKey<A>(text(knownA)) == JsonHelper::CacheKey<B>(text(knownB)))
        return {text(knownA), text(knownB)};
    std::unordered_map<uint32_t, int> seen;
    for (int i = 0; i < 4'000'000; ++i) {
        std::string candidate = text(i);
        // Looks up the candidate as B before storing it as A, so with A and B the same type a text
        // cannot match itself. The hit holds the A text and the candidate is the B text, which
        // fixes the order of the returned pair.
        if (auto hit = seen.find(JsonHelper::CacheKey<B>(candidate)); hit != seen.end())
            return {text(hit->second), candidate};
        // The cap limits memory. With 300,000 stored keys, the remaining 3.7 million candidates
        // should still meet about 258 collisions if keys spread evenly over 2^32 values.
        if (seen.size() < 300'000) seen.emplace(JsonHelper::CacheKey<A>(candidate), i);
    }
    return {};
}

TEST_F(JsonHelperTest, CollidingKeysOfTwoTextsNeverHandBackTheOtherTextsObject) {
    auto [textA, textB] = CollidingTexts<Inner, Inner>(3759, 872034);
    // An empty pair means that the search found nothing, in which case the rest of the test would
    // prove nothing.
    ASSERT_FALSE(textA.empty());
    ASSERT_NE(textA, textB);
    ASSERT_EQ(JsonHelper::CacheKey<Inner>(textA), JsonHelper::CacheKey<Inner>(textB));

    auto a = JsonHelper::DeserializeObject<Inner>(textA);
    auto b = JsonHelper::DeserializeObject<Inner>(textB);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // Rebuilds the expected output from the text by replacing the closing brace: {"n":3759}
    // becomes {"n":3759,"label":null}. A mix-up of the two objects would show the other number.
    EXPECT_EQ(JsonHelper::SerializeObject(*a), textA.substr(0, textA.size() - 1) + ",\"label\":null}");
    EXPECT_EQ(JsonHelper::SerializeObject(*b), textB.substr(0, textB.size() - 1) + ",\"label\":null}");
    // Each text still has its one object.
    EXPECT_EQ(JsonHelper::DeserializeObject<Inner>(textA).get(), a.get());
    EXPECT_EQ(JsonHelper::DeserializeObject<Inner>(textB).get(), b.get());
    // Logged when the second text joined the key and not again for the repeated requests above.
    EXPECT_EQ(log.Count(LogLevel::Warning, "already holds another text"), 1u);
}

// Where a bare key would make the second request an invalid cast (the key holds an object of another type),
// the request gets an object of its own type parsed from its own text.
TEST_F(JsonHelperTest, AKeyHoldingAnotherTypesObjectIsNoInvalidCast) {
    // The order matters: the first text is asked for as Inner and the second as OtherInner, and
    // the keys agree in that pairing.
    auto [textA, textB] = CollidingTexts<Inner, OtherInner>(256864, 289916);
    ASSERT_FALSE(textA.empty());
    ASSERT_EQ(JsonHelper::CacheKey<Inner>(textA), JsonHelper::CacheKey<OtherInner>(textB));

    auto inner = JsonHelper::DeserializeObject<Inner>(textA);
    auto other = JsonHelper::DeserializeObject<OtherInner>(textB);
    ASSERT_TRUE(inner && other);
    // Writes the parsed number back into the text form, so each object is shown to come from its
    // own text.
    EXPECT_EQ("{\"n\":" + std::to_string(inner->n) + "}", textA);
    EXPECT_EQ("{\"n\":" + std::to_string(other->n) + "}", textB);
    // The second type's object is cached as well, although another type took the key first.
    EXPECT_EQ(JsonHelper::DeserializeObject<OtherInner>(textB).get(), other.get());
    EXPECT_EQ(log.Count(LogLevel::Warning, "already holds another type of record"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u);
}

}  // namespace
