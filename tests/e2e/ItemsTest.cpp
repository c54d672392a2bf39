// The magnet and the resurrection offer in the built game. The magnet on a set position (`board`): its first use
// asks through the item-use hint, the lowest bricks go and the rest falls, no score; refused (and kept) while a
// merge runs and on an empty board; with none left the button offers a video that pays one and uses it. The
// resurrection offer at the end of a game, over the simulated network's stand-in video: played to the end the
// game goes on, closed early the game is over.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

using e2e::Wait;
using e2e::Drawn;
using nlohmann::json;

// A full board (layout order: x outer, y from the bottom) whose lowest number, 1, stands in ten cells, with
// pairs of higher numbers left whatever the refill brings.
const std::vector<int> kMagnetBoard = {1, 2, 4, 1, 3, 3, 1, 4, 2, 3, 1, 2, 3, 1, 4, 3, 1, 3, 2, 4, 1, 2, 2, 1, 2};
// After the magnet, each column's bricks that stayed, from the bottom; the cells above them are refilled.
const std::vector<std::vector<int>> kMagnetColumnsAfter = {{2, 4, 3}, {3, 4, 2, 3}, {2, 3, 4}, {3, 3, 2, 4}, {2, 2, 2}};

std::string Analytics(const e2e::GameMachine& machine) {
    return testsupport::ReadFileText(machine.Data() / "analytics.log");
}

std::string BoardLine(const std::vector<int>& numbers) {
    std::string line = "board";
    for (const int number : numbers) line += " " + std::to_string(number);
    return line + "\n";
}

// The board of a dump matches the magnet's fall: the kept bricks at the bottom of their columns, every cell
// above refilled with a new brick below the highest number (4).
void ExpectMagnetFall(const json& dump, const std::string& what) {
    ASSERT_EQ(dump["board"].size(), 25u) << what;
    for (std::size_t x = 0; x < 5; ++x) {
        const std::vector<int>& kept = kMagnetColumnsAfter[x];
        for (std::size_t y = 0; y < 5; ++y) {
            const int number = dump["board"][x * 5 + y].get<int>();
            if (y < kept.size()) {
                EXPECT_EQ(number, kept[y]) << what << ": cell (" << x << ", " << y << ")";
            } else {
                EXPECT_TRUE(number >= 1 && number <= 3)
                    << what << ": refilled cell (" << x << ", " << y << ") " << number;
            }
        }
    }
}

class Items : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::FinishTutorial(machine_)) << testsupport::ReadFileText(machine_.At("tutorial.err"));
    }

    // From the launch to a new game started on the home screen, its bricks landed, then `script`.
    e2e::GameResult PlayFromANewGame(const std::string& name, const std::string& script,
                                     std::vector<std::string> extra) const {
        const std::string start = e2e::Until("startBtn") + "tap-node startBtn\n" + e2e::Until("pauseBtn") + Wait(1.5);
        extra.insert(extra.end(), {"--seed", "5"});
        return machine_.Play(name, start + script, extra);
    }

    testsupport::TempDir dir_;
    e2e::GameMachine machine_{dir_.Path()};
};

TEST_F(Items, TheMagnetTakesTheLowestBricksAsksOnceIsKeptWhenRefusedAndComesBackForAVideo) {
    const std::string magnet = BoardLine(kMagnetBoard);
    const e2e::GameResult run = PlayFromANewGame(
        "magnet",
        machine_.DumpLine("fresh.json") + machine_.ShotLine("game_item_en.png") + magnet +
            // the first use asks first
            "tap-node itemBtn\n" + Wait(0.6) + machine_.ShotLine("item_hint_en.png") + machine_.DumpLine("hint.json") +
            "tap-node BtnOk\n" + Wait(2) + machine_.DumpLine("used.json") +
            // a merge's turn is running: refused, kept
            magnet + "tap-cell 4 1\ntap-cell 4 1\ntap-node itemBtn\n" + machine_.DumpLine("busy.json") + Wait(2) +
            machine_.DumpLine("after_busy.json") +
            // nothing on the board: refused, kept
            BoardLine(std::vector<int>(25, 0)) + Wait(2.5) + "tap-node itemBtn\n" + Wait(0.3) +
            machine_.DumpLine("empty.json") +
            // later uses go straight to the board
            magnet + "tap-node itemBtn\n" + machine_.DumpLine("direct.json") + Wait(2) + magnet +
            "tap-node itemBtn\n" + Wait(2) + machine_.ShotLine("game_item_video_en.png") +
            machine_.DumpLine("none_left.json") +
            // none left: a video pays one and uses it
            magnet + "tap-node itemBtn\n" + Wait(2) + machine_.DumpLine("video.json"),
        {"--lang", "ENGLISH"});
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json fresh = machine_.Dump("fresh.json");
    EXPECT_EQ(fresh["items"]["magnet"], 3);
    EXPECT_TRUE(Drawn(fresh, "itemBtn"));
    EXPECT_TRUE(Drawn(fresh, "freeGroup"));
    EXPECT_FALSE(Drawn(fresh, "adGroup"));
    EXPECT_TRUE(e2e::ShowsText(fresh, "3")) << e2e::TextsOf(fresh);

    const json hint = machine_.Dump("hint.json");
    EXPECT_EQ(hint["stack"], json::array({"GameView", "ItemUseView"}));
    EXPECT_EQ(hint["board"], json(kMagnetBoard)) << "nothing acts before the answer";
    EXPECT_TRUE(e2e::ShowsText(hint, "lowest number")) << e2e::TextsOf(hint);

    const json used = machine_.Dump("used.json");
    EXPECT_EQ(used["stack"], json::array({"GameView"}));
    EXPECT_EQ(used["items"]["magnet"], 2);
    EXPECT_EQ(used["score"], 0) << "a magnet scores nothing";
    ExpectMagnetFall(used, "first magnet");

    const json busy = machine_.Dump("busy.json");
    EXPECT_EQ(busy["items"]["magnet"], 2) << "refused during the merge";
    EXPECT_TRUE(e2e::ShowsText(busy, "Wait for the bricks")) << e2e::TextsOf(busy);
    const json afterBusy = machine_.Dump("after_busy.json");
    EXPECT_EQ(afterBusy["items"]["magnet"], 2);
    EXPECT_GT(afterBusy["score"].get<int>(), 0) << "the merge itself went on";
    EXPECT_EQ(afterBusy["board"][0], 1) << "the 1s were not taken";

    const json empty = machine_.Dump("empty.json");
    EXPECT_EQ(empty["board"], json(std::vector<int>(25, 0)));
    EXPECT_EQ(empty["items"]["magnet"], 2) << "nothing to take: kept";
    EXPECT_EQ(empty["stack"].back(), "TipView");

    const json direct = machine_.Dump("direct.json");
    for (const json& entry : direct["stack"]) EXPECT_NE(entry, "ItemUseView") << "no second hint";
    EXPECT_EQ(direct["items"]["magnet"], 1);

    const json noneLeft = machine_.Dump("none_left.json");
    EXPECT_EQ(noneLeft["items"]["magnet"], 0);
    EXPECT_TRUE(Drawn(noneLeft, "adGroup"));
    EXPECT_FALSE(Drawn(noneLeft, "freeGroup"));

    const json video = machine_.Dump("video.json");
    EXPECT_EQ(video["items"]["magnet"], 0) << "one paid by the video and used at once";
    ExpectMagnetFall(video, "the video's magnet");
    EXPECT_EQ(e2e::StoredRecord(machine_)["hasUseItemHint"], false);
    for (const char* shot : {"game_item_en.png", "item_hint_en.png", "game_item_video_en.png"})
        e2e::ExpectScreenshot(machine_.At(shot));
}

// One merge on this board, the two 6s at the top of the middle column, leaves no move whatever the refill
// brings: the new brick at the top lands between an 8, a 9 and the merged 7.
const std::vector<int> kLastMergeBoard = {4, 2, 1, 3, 1, 1, 3, 4, 2, 8, 2, 1, 3, 6, 6, 3, 2, 1, 4, 9, 1, 4, 3, 2, 1};

struct OfferCase {
    const char* name;
    const char* language;
    bool playedToTheEnd;
};

class ResurrectionOffer : public Items, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ResurrectionOffer, OpensAtTheEndOfAGameAndOnlyAVideoPlayedToTheEndGoesOn) {
    const OfferCase& c = GetParam();
    setenv("VANTLE_AD_SETTINGS", VANTLE_AD_SAMPLE, 1);
    const std::string shot = std::string("resurrection_") + c.name + ".png";
    const std::string gameShot = std::string("game_item_") + c.name + ".png";
    const std::string hintShot = std::string("item_hint_") + c.name + ".png";
    // The stand-in video pays after its countdown (5 s in the sample settings); closed at once it pays nothing.
    const std::string video = c.playedToTheEnd ? e2e::Until("AdRewardVideo") + Wait(5.5) + "tap-node AdRewardClose\n"
                                               : e2e::Until("AdRewardClose") + "tap-node AdRewardClose\n";
    const e2e::GameResult run = PlayFromANewGame(
        c.name,
        // the magnet's button and its hint in this language, the hint declined
        machine_.ShotLine(gameShot) + "tap-node itemBtn\n" + Wait(0.6) + machine_.ShotLine(hintShot) +
            "tap-node BtnCenter\n" + Wait(0.6) + BoardLine(kLastMergeBoard) + "tap-cell 2 3\ntap-cell 2 3\n" + e2e::Until("ResurrectionView", 10) +
            e2e::Until("noBtn", 3) + machine_.ShotLine(shot) + machine_.DumpLine("offer.json") +
            "tap-node continueBtn\n" + video + Wait(1) + machine_.DumpLine("answered.json") +
            (c.playedToTheEnd ? std::string() : e2e::Until("GameOverView", 10) + machine_.DumpLine("over.json")),
        {"--lang", c.language, "--ads", "simulated"});
    unsetenv("VANTLE_AD_SETTINGS");
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json offer = machine_.Dump("offer.json");
    EXPECT_EQ(offer["stack"], json::array({"GameView", "ResurrectionView"}));
    EXPECT_EQ(offer["state"], "PLAYING") << "the game is not lost while the offer stands";
    for (const std::string& picture : {shot, gameShot, hintShot}) e2e::ExpectScreenshot(machine_.At(picture));

    const json answered = machine_.Dump("answered.json");
    if (c.playedToTheEnd) {
        EXPECT_EQ(answered["stack"], json::array({"GameView"}));
        EXPECT_EQ(answered["state"], "PLAYING");
        EXPECT_NE(answered["board"], offer["board"]) << "the lowest bricks went to make room";
        EXPECT_FALSE(Drawn(answered, "AdRewardVideo"));
        EXPECT_NE(Analytics(machine_).find("GameResurrection"), std::string::npos);
    } else {
        EXPECT_EQ(answered["stack"], json::array({"GameView", "ResurrectionView"})) << "closed early: the offer stays";
        const json over = machine_.Dump("over.json");
        EXPECT_EQ(over["stack"][1], "GameOverView") << over["stack"];
        EXPECT_EQ(over["state"], "LOSE");
        EXPECT_EQ(Analytics(machine_).find("GameResurrection"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Video, ResurrectionOffer,
                         ::testing::Values(OfferCase{"PlayedToTheEnd_en", "ENGLISH", true},
                                           OfferCase{"ClosedEarly_zh", "CHINESESIMPLIFIED", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
