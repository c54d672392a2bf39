/*
 * Pins down how a property list becomes an ordered table of texts. The three steps are tested
 * apart: decoding one stored text, cutting the filler behind the document, and parsing the rest
 * into nested dicts, arrays and texts. Oddities inside a readable document end up as warnings,
 * while a document without a usable table gives an empty optional and a reason. The last test
 * guards against recursion that grows with the nesting of the input.
 */
#include "lang/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Decoding is a fixed series of replacements, so their order shows in the results: "&#39;" goes
// before "&amp;", "&amp;" before "&lt;", and the entities before the break. Pairs of blanks are
// halved once from the left, so four blanks become two.
TEST(PropertyList, StoredTextsAreDecodedInTheirOrder) {
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"plain", "plain"},
        {"it&#39;s", "it's"},
        {"&quot;a&quot; &amp; &apos;b&apos;", "\"a\" & 'b'"},
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "<"},         // "&amp;" first makes "&lt;", which a later step decodes
        {"&amp;#39;", "&#39;"},    // "&#39;" is decoded before "&amp;" makes one
        {"one<r>two", "one\ntwo"},
        {"one<R>two", "one\ntwo"},
        {"&lt;r&gt;", "\n"},       // an escaped break is still a break
        {"a  b", "a b"},
        {"a   b", "a  b"},         // one pass: three blanks become two
        {"a    b", "a  b"},
        {"<br>", "<br>"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodePlistText(c.stored), c.shown) << c.stored;
}

TEST(PropertyList, FillerAfterTheLastClosingTagGoes) {
    EXPECT_EQ(TrimPlistFiller("<plist></plist>\0\0junk").value_or("?"), "<plist></plist>");
    // The length is 15 for the document plus 3 filler bytes; it is given so that the NULs stay in
    // the input. The "?" from value_or makes a refusal show up as a mismatch.
    EXPECT_EQ(TrimPlistFiller(std::string("<plist></plist>\0\0\xff", 18)).value_or("?"), "<plist></plist>");
    // The cut falls after the last "plist>", even when that is not a real closing tag, so stray
    // text before it is kept.
    EXPECT_EQ(TrimPlistFiller("<plist></plist> and plist> again").value_or("?"), "<plist></plist> and plist>");
    EXPECT_EQ(TrimPlistFiller("<plist></plist>").value_or("?"), "<plist></plist>");
    EXPECT_FALSE(TrimPlistFiller("<dict></dict>"));
    EXPECT_FALSE(TrimPlistFiller(""));
}

TEST(PropertyList, TheFirstDictHoldsPairsOfKeysAndValues) {
    std::vector<std::string> warnings;
    std::optional<PlistDict> top = ParsePlist(R"(<?xml version="1.0"?>
        <!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x.dtd">
        <plist version="1.0"><dict>
          <key>ENGLISH</key>
          <dict>
            <!-- a note for translators -->
            <key>B_FIRST</key>   <string> spaced  out </string>
            <key>A_SECOND</key><string>it&#39;s<![CDATA[ & <more>]]></string>
            <key>EMPTY</key><string/>
          </dict>
          <key>LISTS</key><array><string>x</string><dict><key>k</key><string>v</string></dict></array>
          <key>NUMBER</key><integer>7</integer>
        </dict></plist>)",
                                              nullptr, &warnings);
    ASSERT_TRUE(top);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(top->Size(), 3u);
    EXPECT_EQ(top->Entries()[0].first, "ENGLISH");
    const PlistDict* english = top->Find("ENGLISH")->AsDict();
    ASSERT_TRUE(english);
    ASSERT_EQ(english->Size(), 3u);
    EXPECT_EQ(english->Entries()[0].first, "B_FIRST");  // file order, not sorted
    // Single blanks at both ends are kept; only the inner pair is halved.
    EXPECT_EQ(*english->Find("B_FIRST")->AsString(), " spaced out ");
    // The text before the CDATA section and the section itself join into one value, in which the
    // bare "&" and "<more>" survive.
    EXPECT_EQ(*english->Find("A_SECOND")->AsString(), "it's & <more>");
    EXPECT_EQ(*english->Find("EMPTY")->AsString(), "");
    const std::vector<PlistValue>* list = top->Find("LISTS")->AsArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(*(*list)[0].AsString(), "x");
    EXPECT_EQ(*(*list)[1].AsDict()->Find("k")->AsString(), "v");
    EXPECT_EQ(*top->Find("NUMBER")->AsString(), "7");  // anything but dict and array is a text
}

// A takes slot 0 with "1" and keeps that slot when "3" replaces it, so the order is A, B. LONE has
// no value after it and is left out. Each case adds one warning, in document order.
TEST(PropertyList, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValueAndALoneKeyIsDropped) {
    std::vector<std::string> warnings;
    std::optional<PlistDict> top = ParsePlist(
        "<plist><dict><key>A</key><string>1</string><key>B</key><string>2</string>"
        "<key>A</key><string>3</string><key>LONE</key></dict></plist>",
        nullptr, &warnings);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->Size(), 2u);
    EXPECT_EQ(top->Entries()[0].first, "A");
    EXPECT_EQ(*top->Find("A")->AsString(), "3");
    EXPECT_FALSE(top->Contains("LONE"));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("given twice"), std::string::npos);
    EXPECT_NE(warnings[1].find("LONE"), std::string::npos);
}

TEST(PropertyList, DocumentsThatAreNoTableAreRefusedWithTheReason) {
    struct Case {
        const char* document;
        const char* reason;
    } cases[] = {
        {"", "No document element"},
        {"<plist><dict><key>A</key></plist>", "line 1"},
        {"<plist>\n<dict>\n<key>A</key><string>x</dict>\n</plist>", "line 3"},
        {"<plist><array/></plist>", "no <dict>"},
        {"not xml", "No document element"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a reason left by an earlier row cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(ParsePlist(c.document, &error)) << c.document;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.document << " → " << error;
    }
}

// One call per nesting level would overflow the stack at 200000 levels. The first document nests
// dicts as values, the second nests elements inside a key, whose text K then has to be gathered
// from the innermost one.
TEST(PropertyList, DeepNestingIsReadWithoutExhaustingTheStack) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<dict><key>k</key>";
    std::string document = "<plist><dict><key>ENGLISH</key>" + deep;
    for (int i = 0; i < 200000; ++i) document += "</dict>";
    document += "</dict></plist>";
    std::optional<PlistDict> top = ParsePlist(document);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->Contains("ENGLISH"));

    std::string deepKey = "<plist><dict><key>";
    for (int i = 0; i < 200000; ++i) deepKey += "<a>";
    deepKey += "K";
    for (int i = 0; i < 200000; ++i) deepKey += "</a>";
    deepKey += "</key><string>v</string></dict></plist>";
    // The assignment also releases the first table, so destroying it must cope with the depth it
    // holds.
    top = ParsePlist(deepKey);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->Contains("K"));
}

}  // namespace
