/*
 * Runs the scrolling notice ticker on simulated time and checks when it makes lines, what they say
 * and when they hide. The fixture first opens each switch the ticker depends on, then builds a
 * small screen from a JSON template, so a test starts with a ticker free to run. Tests advance
 * frames and read the ticker's current line and the children of its line box. The switches are
 * static state that outlives a test, so the fixture's destructor clears the device helper, backend
 * query and configuration.
 */
#include "ViewTestSupport.h"

#include "config/GameData.h"
#include "config/NumberConfig.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/Text.h"
#include "ui/LoopText.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/NoticeTip.h"
#include "util/GameUtil.h"

#include <regex>
#include <string>

namespace {

class ReachableDevice : public DeviceHelper {
public:
    std::string GetDeviceId() override { return "device-1"; }
    std::string GetMacAddress() override { return ""; }
    std::string GetAdvertisingId() override { return ""; }
    NetworkReachability GetNetworkReachability() override { return NetworkReachability::ReachableViaLocalAreaNetwork; }
};

// A screen with a ticker: the line template is kept inactive inside it.
nlohmann::json TickerScreen() {
    // The component paths start at the screen's root, not at the node holding the component: the
    // line refers to itself as "Line" and to its child as "Line/Text".
    nlohmann::json line = {
        {"name", "Line"},
        {"active", false},
        {"rect", {{"sizeDelta", {900, 91}}}},
        {"components", {{{"type", "CanvasGroup"}}, {{"type", "LoopText"}, {"text", "Line/Text"}, {"canvasGroup", "Line"},
                                                     {"fitter", "Line/Text"}, {"textRectTf", "Line/Text"}, {"root", "Line"}}}},
        {"children", {{{"name", "Text"},
                       {"components", {{{"type", "Text"}, {"fontSize", 36}}, {{"type", "ContentSizeFitter"}}}}}}}};
    return {{"name", "Screen"},
            {"components", {{{"type", "NoticeTip"}, {"root", "Box"}, {"lineTemplate", "Line"}, {"parent", "Box/Lines"}}}},
            {"children", {line, {{"name", "Box"}, {"children", {{{"name", "Lines"}}}}}}}};
}

class Ticker : public uitest::ViewTest {
protected:
    Ticker() {
        GameUtil::SetDeviceHelper(std::make_shared<ReachableDevice>());
        UI::NoticeTip::SetBackendEnabledQuery([] { return true; });
        GameData::SetHasFinishTutorial(true);
        WriteTemplate("Prefabs/Ticker", TickerScreen());
        // Built after the switches above are set, so the ticker finds them open from its first
        // frame.
        screen_ = engine::Instantiate(engine::Resources::Load<engine::Template>("Prefabs/Ticker"), nullptr);
        ticker_ = screen_->GetComponent<UI::NoticeTip>();
    }
    ~Ticker() override {
        UI::NoticeTip::SetBackendEnabledQuery(nullptr);
        GameUtil::SetDeviceHelper(nullptr);
        // Just one test installs a configuration, but clearing it here covers that test even when
        // it ends early.
        corvan::NumberConfig::SetInstance(nullptr);
    }
    // Lines made so far, and the text of the one on show.
    int LinesMade() const { return int(screen_->Find("Box/Lines")->ChildCount()); }
    // Runs `seconds` of frames and counts the new lines that came on show.
    int NewLinesDuring(double seconds) {
        int shown = 0;
        // The starting line is remembered, so one already on show is not counted. Both pointer and
        // text are compared because a hidden line goes to a cache and may come back as the same
        // object with new words. At 60 frames a second, 12.0 seconds means 720 frames.
        const UI::LoopText* last = ticker_->curTxt.Get();
        std::string lastText = Current();
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            Frames(1);
            const UI::LoopText* now = ticker_->curTxt.Get();
            if (now && (now != last || Current() != lastText)) ++shown;
            last = now;
            lastText = Current();
        }
        return shown;
    }
    // Gives an empty string while no line is on show, so callers can compare texts without a null
    // check.
    std::string Current() const {
        UI::LoopText* line = ticker_->curTxt.Get();
        return line ? line->text->GetText() : std::string();
    }
    engine::Node* screen_ = nullptr;
    UI::NoticeTip* ticker_ = nullptr;
};

TEST_F(Ticker, ShowsInventedWithdrawalLinesEveryFewSeconds) {
    Host().RunFor(5.5);
    ASSERT_GE(LinesMade(), 1);
    EXPECT_TRUE(screen_->Find("Box")->ActiveSelf());
    const std::regex line(R"(用户\d{6}提现(\d+)(\.\d{1,2})?元成功。)");
    std::smatch match;
    // Kept in a named variable because the match holds iterators into this string.
    const std::string text = Current();
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    // Group 1 holds just the whole yuan, so 120.5 is compared as 120.
    const int yuan = std::stoi(match[1]);
    EXPECT_GE(yuan, 100);
    EXPECT_LE(yuan, 150) << "between the remote configuration's bounds";
}

TEST_F(Ticker, NoNewLinesWhilePlayIsPaused) {
    // With the longest gaps, lines come at about 0, 5 and 10 s, which still makes three.
    EXPECT_GE(NewLinesDuring(12.0), 3) << "running: a line every 1.8 to 5 s, the first at once";
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    EXPECT_EQ(NewLinesDuring(12.0), 0);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_STOP);  // not a resume
    // Six seconds is more than the longest gap of 5 s, so a ticker that had started again would
    // have shown a line.
    EXPECT_EQ(NewLinesDuring(6.0), 0);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    EXPECT_GE(NewLinesDuring(5.1), 1);
}

TEST_F(Ticker, ALineHidesThreeSecondsAfterItHasSlidIn) {
    Host().RunFor(0.1);  // the first line comes at once
    ASSERT_FALSE(Current().empty());
    engine::Node* first = ticker_->curTxt->GetNode().GetHandle().Get();
    // The slide of 0.5 s, the 3 s on show and a small margin. As the next line may come after 1.8
    // s, either branch below can be taken.
    Host().RunFor(0.5 + 3.0 + 0.1);
    // Unless a newer line replaced it first, the line and the ticker's box are hidden.
    if (ticker_->curTxt.Get() == nullptr) {
        EXPECT_FALSE(first->ActiveSelf());
        EXPECT_FALSE(screen_->Find("Box")->ActiveSelf());
        EXPECT_EQ(ticker_->cacheQueue.size(), 1u);
    } else {
        // The old pointer is compared here but not followed.
        EXPECT_NE(&ticker_->curTxt->GetNode(), first);
    }
}

TEST_F(Ticker, AnyClosedSwitchKeepsTheTickerHidden) {
    struct Case {
        const char* what;
        bool notice, tutorial, backend;
    };
    // Each case closes exactly one switch and leaves the other two open, which proves that one
    // alone is enough to hide the ticker.
    for (const Case& c : {Case{"notice switched off remotely", false, true, true},
                          Case{"tutorial not finished", true, false, true},
                          Case{"backend client off", true, true, false}}) {
        auto config = std::make_shared<corvan::NumberConfig>();
        config->veskoConfig = std::make_shared<corvan::VeskoConfig>();
        config->veskoConfig->ActiveNotice = c.notice;
        corvan::NumberConfig::SetInstance(config);
        GameData::SetHasFinishTutorial(c.tutorial);
        // The query refers to the loop's case, so it must not be called once the loop is over; no
        // frames run after that, and the destructor replaces it.
        UI::NoticeTip::SetBackendEnabledQuery([&c] { return c.backend; });
        // A second screen is needed because the fixture's own was built while the switches were
        // open.
        engine::Node* screen = engine::Instantiate(engine::Resources::Load<engine::Template>("Prefabs/Ticker"), nullptr);
        Host().RunFor(6.0);
        EXPECT_FALSE(screen->Find("Box")->ActiveSelf()) << c.what;
        EXPECT_EQ(screen->Find("Box/Lines")->ChildCount(), 0u) << c.what;
        engine::Destroy(screen);
    }
}

}  // namespace
