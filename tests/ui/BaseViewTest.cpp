/*
 * Tests what the base view class does for every view: showing and hiding native ad slots, keeping
 * track of copies it makes, and small helpers for music, activity and destruction. A probe slot
 * writes its calls into the same journal as the views, so slot calls can be filtered out by node
 * name. The last part tests the scrolling text line by itself, without a view stack, by checking
 * its position after measured stretches of time.
 */
#include "ViewTestSupport.h"

#include "engine/template/Prefab.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "media/AudioManager.h"
#include "ui/LoopText.h"
#include "ui/NativeAdSlot.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::UIType;
using uitest::Make;
using Lines = std::vector<std::string>;

// A native-ad slot stand-in that journals what the view asks of it.
class ProbeSlot : public engine::Component, public UI::NativeAdSlot {
public:
    void Show(UI::BaseView& view) override { Note("Show " + view.source); }
    void Hide(UI::BaseView& view, bool needUnReady) override {
        // The flag is written into the line, so a plain hide and an unready hide can be told
        // apart.
        Note("Hide " + view.source + (needUnReady ? " unready" : ""));
    }

private:
    void Note(const std::string& what) { uitest::Journal().push_back(GetNode().Name() + "." + what); }
};

class Views : public uitest::ViewTest {
protected:
    // The provider is set statically and its lambda refers to locals of the test, so it is taken
    // out again before the next test.
    ~Views() override { UI::NativeAdSlot::SetProvider(nullptr); }
    UI::BaseView* Base(const UIType& entry) { return View(entry)->GetComponent<UI::BaseView>(); }
};

TEST_F(Views, NativeAdSlotsFollowTheViewsEnterAndExit) {
    engine::Node* slots = Engine().CreateNode("NativeAd");
    slots->CreateChild("Banner")->AddComponent<ProbeSlot>();
    slots->CreateChild("Card")->AddComponent<ProbeSlot>();
    std::vector<std::string> asked;
    // Stands in for the code that supplies slots: it records which parent node the view offers and
    // returns one of two probes by kind. Other kinds get null, which the view has to accept.
    UI::NativeAdSlot::SetProvider([&](UI::BaseView&, engine::Node* parent, NativeAdType kind) -> engine::Component* {
        asked.push_back(parent ? parent->Name() : "(none)");
        if (kind == NativeAdType::Banner) return slots->Find("Banner")->GetComponent<ProbeSlot>();
        if (kind == NativeAdType::LevelComplete) return slots->Find("Card")->GetComponent<ProbeSlot>();
        return nullptr;
    });
    nlohmann::json view = uitest::ViewTemplate("HomeView");
    view["components"][0]["nativeAdTypes"] = {"Banner", 2};  // by name or by number
    WriteTemplate("View/HomeView", view);
    WriteProbe(UIType::GameView);

    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    EXPECT_EQ(asked, (Lines{"HomeView", "HomeView"})) << "the view's own root is where its slots belong";
    // Covering the view with another and uncovering it must neither hide nor show its slots; no
    // line in the expected list comes from these two calls.
    UI::ContextManager::PushContext(Make<UIType::GameView>(), true);
    Stack().Pop(UIType::GameView, true);
    Stack().Pop(UIType::HomeView, true);
    Base(UIType::HomeView)->ShowNaitve(NativeAdType::Banner);
    Base(UIType::HomeView)->HideNative(NativeAdType::LevelComplete, true);
    Base(UIType::HomeView)->ShowNaitve(NativeAdType::None);  // no such slot
    // The journal also holds the views' own lines, so only those of the two slots are kept.
    Lines slotCalls;
    for (const auto& line : TakeJournal())
        if (line.rfind("Banner.", 0) == 0 || line.rfind("Card.", 0) == 0) slotCalls.push_back(line);
    EXPECT_EQ(slotCalls, (Lines{"Banner.Show HomeView", "Card.Show HomeView", "Banner.Hide HomeView",
                                "Card.Hide HomeView", "Banner.Show HomeView", "Card.Hide HomeView unready"}));
}

TEST_F(Views, CopiesMadeThroughTheViewAreClearedTogether) {
    WriteProbe(UIType::HomeView, "ProbeView", {{{"name", "Row"}, {"active", false}}, {{"name", "List"}}});
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::BaseView* view = Base(UIType::HomeView);
    engine::Node* list = View(UIType::HomeView)->Find("List");
    // The inactive "Row" node serves as the model for the copies, so the view needs no separate
    // template for it.
    const engine::Prefab row(View(UIType::HomeView)->Find("Row")->GetHandle());
    for (int i = 0; i < 3; ++i) ASSERT_NE(view->Instantiate(row, list), nullptr);
    EXPECT_EQ(list->ChildCount(), 3u);
    EXPECT_EQ(view->mCaches.size(), 3u);
    view->ClearCaches();
    // The copies leave the list once a frame has run, so the child count is checked only after
    // one.
    Frames(1);
    EXPECT_EQ(list->ChildCount(), 0u);
    EXPECT_TRUE(view->mCaches.empty());
}

TEST_F(Views, SmallHelpersOfTheBase) {
    WriteProbe(UIType::HomeView);
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::BaseView* view = Base(UIType::HomeView);
    view->SetMusic(false);
    ASSERT_NE(corvan::AudioManager::Instance(), nullptr);
    EXPECT_FALSE(corvan::AudioManager::Instance()->MusicVolumeOn());
    view->SetActive(false);
    EXPECT_FALSE(View(UIType::HomeView)->ActiveSelf());
    // The handle turns false once its node is destroyed, whereas a raw pointer could not be tested
    // after DestroySelf().
    const engine::Handle<engine::Node> root = View(UIType::HomeView)->GetHandle();
    view->DestroySelf();
    Frames(1);
    EXPECT_FALSE(root);
    WriteProbe(UIType::HomeView);
    EXPECT_NE(Ui().GetSingleUI(UIType::HomeView, true), nullptr) << "made again on the next fetch";
}

class LineTest : public uitest::HeadlessTest {};

TEST_F(LineTest, ALongLineScrollsLeftUntilItHasMovedOnePointEightWidths) {
    engine::Node* line = Engine().CreateNode("Line");
    // The line stays inactive until its text and fitter are assigned, so nothing on it runs half
    // set up.
    line->SetActive(false);
    engine::Node* label = line->CreateChild("Text");
    auto* text = label->AddComponent<engine::Text>();
    text->SetFontSize(36);
    auto* fitter = label->AddComponent<engine::ContentSizeFitter>();
    auto* loop = line->AddComponent<UI::LoopText>();
    loop->text = engine::HandleOf(text);
    loop->fitter = engine::HandleOf(fitter);
    line->SetActive(true);
    loop->Init("用户123456提现120.5元成功。", true);
    const float width = engine::RectLayout::Size(*label).x;
    ASSERT_GT(width, 100.0f);
    // The target follows from the measured width: a label 500 wide has to reach -900.
    EXPECT_FLOAT_EQ(loop->targetX, -1.8f * width);
    Host().RunFor(1.0);
    EXPECT_NEAR(label->Transform().anchoredPosition.x, -100.0f, 3.0f) << "100 units a second";
    // At 100 units a second, a label 500 wide needs 9 s for its 900 units. One second has already
    // run, so this wait leaves 1.5 s to spare.
    Host().RunFor(1.8 * width / 100.0 + 0.5);
    EXPECT_FALSE(loop->isLoopEffect);
    const float stopped = label->Transform().anchoredPosition.x;
    Host().RunFor(1.0);
    // An exact comparison is right here: a stopped line is not moved at all.
    EXPECT_EQ(label->Transform().anchoredPosition.x, stopped);

    loop->Init("短", false);
    EXPECT_EQ(label->Transform().anchoredPosition.x, 0.0f);
    // Show() starts the line at -TEXT_HIGHT and brings it to 0 within 0.6 s. Hide() carries on in
    // the same direction to +TEXT_HIGHT and calls back within 1.1 s.
    loop->Show({});
    EXPECT_EQ(line->Transform().anchoredPosition.y, -UI::LoopText::TEXT_HIGHT);
    Host().RunFor(0.6);
    EXPECT_NEAR(line->Transform().anchoredPosition.y, 0.0f, 0.01f);
    bool hidden = false;
    loop->Hide([&hidden] { hidden = true; });
    Host().RunFor(1.1);
    EXPECT_TRUE(hidden);
    EXPECT_NEAR(line->Transform().anchoredPosition.y, UI::LoopText::TEXT_HIGHT, 0.01f);
}

}  // namespace
