// The magnet's button on the game screen, its item-use hint and the paged item hint, answered by taps on the
// real templates: a new player's count and look, the hint once, USE_ITEM on the bus, the video when none is left
// (over the desktop ad layer: played to the end it pays, closed early not), and the paged hint's confirm and
// cancel on every page. What the magnet does to the board is the puzzle's (tests/core) and the e2e run's.
#include "GameScreenTable.h"

#include "../core/BusRecorder.h"
#include "ui/AdStandInSupport.h"

#include "config/GameData.h"
#include "config/ItemType.h"
#include "game/ItemHintView.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using gametest::GameScreenTable;
using UI::UIType;

// Reads the stored count rather than the label, so a test can check the saved number and the text
// on the button separately.
int Magnets() { return GameData::GetItemCnt(ItemType::Magnetic); }

// The same button is tapped three times: cancelled, confirmed, then with the hint already
// answered. The stored count goes 3, 3, 2 and the label ends on 1, while the recorder's total runs
// 0, 1, 2 because it is never reset.
TEST(ItemButton, ANewPlayerSeesThreeAskedOnceThenEachTapSendsUseItem) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    puzzletest::BusRecorder used(UI::MsgType::USE_ITEM);
    EXPECT_TRUE(table.Visible(UIType::GameView, "itemBtn"));
    EXPECT_TRUE(table.Visible(UIType::GameView, "itemBtn/freeGroup"));
    EXPECT_FALSE(table.Visible(UIType::GameView, "itemBtn/adGroup"));
    EXPECT_EQ(table.TextOf(UIType::GameView, "itemBtn/freeGroup/cntTxt"), "3");

    // The hint answered "cancel" leaves everything as it was, and asks again next time.
    ASSERT_TRUE(table.Tap(UIType::GameView, "itemBtn"));
    table.RunFor(0.6);
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "ItemUseView"}));
    ASSERT_TRUE(table.Tap(UIType::ItemUseView, "Panel/BtnCenter"));
    // Time runs on before the checks, so a USE_ITEM sent late by the cancelled hint would still be
    // counted.
    table.RunFor(0.8);
    EXPECT_EQ(used.Count(), 0u);
    EXPECT_TRUE(GameData::HasUseItemHint());
    EXPECT_EQ(Magnets(), 3);

    ASSERT_TRUE(table.Tap(UIType::GameView, "itemBtn"));
    table.RunFor(0.6);
    EXPECT_EQ(used.Count(), 0u) << "nothing before the hint is confirmed";
    ASSERT_TRUE(table.Tap(UIType::ItemUseView, "Panel/BtnOk"));
    table.RunFor(0.8);
    EXPECT_EQ(used.Count(), 1u);
    EXPECT_FALSE(GameData::HasUseItemHint());
    EXPECT_EQ(Magnets(), 2) << "the board took it";
    EXPECT_EQ(table.TextOf(UIType::GameView, "itemBtn/freeGroup/cntTxt"), "2");
    // The confirmed magnet has just changed the board, so it has to come to rest before the next
    // tap, which is expected to act at once.
    ASSERT_TRUE(table.Settle());

    ASSERT_TRUE(table.Tap(UIType::GameView, "itemBtn"));
    // No time is run after the tap: the message, the unchanged view stack and the new label are
    // all expected within the tap itself.
    EXPECT_EQ(used.Count(), 2u) << "no second hint";
    EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
    EXPECT_EQ(table.TextOf(UIType::GameView, "itemBtn/freeGroup/cntTxt"), "1");
}

TEST(ItemButton, TheTutorialShowsNoMagnet) {
    GameScreenTable table({.tutorialFinished = false});
    ASSERT_TRUE(table.IsOpen());
    EXPECT_FALSE(table.Visible(UIType::GameView, "itemBtn"));
    // The message goes straight onto the bus because the button is hidden. The count staying at 3
    // shows that the receiving side refuses it, not merely that the button can't be reached.
    UI::Message::Send(UI::MsgType::USE_ITEM, ItemType::Magnetic);
    EXPECT_EQ(Magnets(), 3) << "the tutorial's board takes none";
}

struct VideoCase {
    const char* name;
    // Chooses the video's length, and with it every expected count at the end of the test.
    bool playedToTheEnd;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case's name.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }

class ItemButtonVideo : public testing::TestWithParam<VideoCase> {};

TEST_P(ItemButtonVideo, WithNoMagnetTheButtonOffersAVideoThatPaysOneAndUsesIt) {
    const VideoCase& c = GetParam();
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    // Both cases close the video about 0.3 s after the tap. A length of 0 s has ended by then and
    // pays; 60 s has not, so the same close counts as early.
    uitest::TestAds ads({.videoSeconds = c.playedToTheEnd ? 0.0 : 60.0});
    // With the hint still pending the tap would open it instead of the video.
    GameData::SetHasUseItemHint(false);
    GameData::SetItemCnt(ItemType::Magnetic, 0);
    // The count was written directly to the stored data, so this message is what makes the button
    // look again and swap the free group for the ad group.
    UI::Message::Send(UI::MsgType::ON_ITEM_GET, ItemType::Magnetic);
    EXPECT_TRUE(table.Visible(UIType::GameView, "itemBtn/adGroup"));
    EXPECT_FALSE(table.Visible(UIType::GameView, "itemBtn/freeGroup"));
    table.RunFor(0.5);  // the video loads
    // The recorders start after the hand-sent ON_ITEM_GET above; created earlier, the second would
    // count that one as a payout.
    puzzletest::BusRecorder used(UI::MsgType::USE_ITEM);
    puzzletest::BusRecorder got(UI::MsgType::ON_ITEM_GET);
    const std::vector<int> before = table.Numbers();

    ASSERT_TRUE(table.Tap(UIType::GameView, "itemBtn"));
    table.RunFor(0.3);
    ASSERT_TRUE(ads.Layer().IsDrawn("AdRewardVideo"));
    EXPECT_TRUE(ads.Layer().CloseRewardVideo());
    table.RunFor(0.5);

    EXPECT_EQ(used.Count(), c.playedToTheEnd ? 1u : 0u);
    EXPECT_EQ(got.Count(), c.playedToTheEnd ? 1u : 0u);
    // The count can't tell the cases apart: 0 + 1 - 1 when paid, plain 0 when not. The two
    // recorders and the board comparison do that.
    EXPECT_EQ(Magnets(), 0) << "paid and spent, or never paid";
    EXPECT_TRUE(table.Visible(UIType::GameView, "itemBtn/adGroup"));
    EXPECT_EQ(table.Numbers() != before, c.playedToTheEnd) << "the magnet acted on the board";
}

INSTANTIATE_TEST_SUITE_P(Video, ItemButtonVideo,
                         testing::Values(VideoCase{"PlayedToTheEnd", true}, VideoCase{"ClosedEarly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the paged item hint ----

struct HintCase {
    const char* name;
    // Otherwise the number of pages turned before cancelling, 0 to 2, so 1 cancels on page 2.
    int confirmsBeforeCancel;  // -1: confirm through every page
};
void PrintTo(const HintCase& c, std::ostream* out) { *out << c.name; }

class ItemHintPages : public testing::TestWithParam<HintCase> {};

TEST_P(ItemHintPages, ConfirmTurnsThePagesAndClosesOnTheLastCancelClosesAnywhere) {
    const HintCase& c = GetParam();
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    std::vector<std::string> ran;
    // Both callbacks write to one list, so a wrong, doubled or additional call shows up in the
    // final comparison.
    ItemHintContext::PushDialog([&ran] { ran.push_back("ok"); }, [&ran] { ran.push_back("cancel"); });
    table.RunFor(0.6);
    const char* const pages[] = {"Panel/Pages/Page1", "Panel/Pages/Page2", "Panel/Pages/Page3"};
    // -1 becomes three taps, the third of which closes the hint from page 3.
    const int confirms = c.confirmsBeforeCancel < 0 ? 3 : c.confirmsBeforeCancel;
    for (int page = 0; page < confirms; ++page) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(table.Visible(UIType::ItemHintView, pages[k]), k == page) << "page " << page << ", " << k;
        EXPECT_EQ(table.Stack().back(), "ItemHintView");
        ASSERT_TRUE(table.Tap(UIType::ItemHintView, "Panel/btnOk")) << "page " << page;
        // Long enough for the page to turn, yet short enough that after the closing tap the exit
        // animation is still running, which the emptiness check below relies on.
        table.RunFor(0.1);
    }
    if (c.confirmsBeforeCancel >= 0) {
        ASSERT_TRUE(table.Tap(UIType::ItemHintView, "Panel/btnCenter"));
    }
    EXPECT_TRUE(ran.empty()) << "the callback waits for the exit animation";
    table.RunFor(0.8);
    EXPECT_EQ(ran, std::vector<std::string>{c.confirmsBeforeCancel < 0 ? "ok" : "cancel"});
    EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
    // Runs past the close once more to catch a callback that fires a second time.
    table.RunFor(0.5);
    EXPECT_EQ(ran.size(), 1u) << "once";
}

INSTANTIATE_TEST_SUITE_P(Pages, ItemHintPages,
                         testing::Values(HintCase{"ConfirmedToTheEnd", -1}, HintCase{"CancelledOnPage1", 0},
                                         HintCase{"CancelledOnPage2", 1}, HintCase{"CancelledOnPage3", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The paged hint's three pages in both languages, pictured for people to look at.
TEST(ItemHintPictures, EveryPageIsDrawnInEnglishAndChinese) {
    for (const char* language : {"ENGLISH", "CHINESESIMPLIFIED"}) {
        // The language is fixed when the table is built, so each one gets its own table, gone
        // before the next is made.
        GameScreenTable table({.render = true, .language = language});
        ASSERT_TRUE(table.IsOpen()) << language;
        // Empty callbacks are enough here, since the hint is neither cancelled nor confirmed on
        // its last page.
        ItemHintContext::PushDialog({}, {});
        table.RunFor(0.6);
        for (int page = 1; page <= 3; ++page) {
            const std::string name = std::string("item_hint_page") + std::to_string(page) + "_" + language;
            EXPECT_TRUE(table.Capture(name)) << name;
            EXPECT_TRUE(table.Visible(UIType::ItemHintView, "Panel/Pages/Page" + std::to_string(page))) << name;
            // A confirm on page 3 would close the hint, so only the first two pages are tapped
            // onward.
            if (page < 3) {
                ASSERT_TRUE(table.Tap(UIType::ItemHintView, "Panel/btnOk")) << name;
            }
            table.RunFor(0.1);
        }
    }
}

}  // namespace
