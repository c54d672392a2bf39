// A view that keeps its bus listeners as subscriptions is off both buses once it is destroyed, though it never
// unsubscribes itself: nothing sent afterwards reaches it.
#include "ViewTestSupport.h"

#include "bus/HUIEventManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "bus/Subscription.h"
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace {

using UI::UIType;
using uitest::Make;

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Listens from its creation and has no OnDestroy: its members are all that take it off the buses.
class ListeningView : public UI::BaseView {
public:
    void OnInit() override {
        BaseView::OnInit();
        playState_ = UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, {this, &ListeningView::OnPlayState});
        cutout_ = UI::HUIEventManager::Instance().AddUIEventListener(UI::enUIEventID::UI_UPDATE_CUTOUT,
                                                                      {this, &ListeningView::OnCutout});
    }

private:
    void OnPlayState(const std::any&) { Heard().push_back(source + " play state"); }
    void OnCutout(const UI::HUIEvent&) { Heard().push_back(source + " cut-out"); }

    UI::Subscription playState_;
    UI::Subscription cutout_;
};

class ViewListeners : public uitest::ViewTest {
protected:
    ViewListeners() {
        static const bool registered = [] {
            engine::RegisterComponent<ListeningView>("ListeningView").Base<UI::BaseView>();
            return true;
        }();
        (void)registered;
        Heard().clear();
    }

    void SendBoth() {
        UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
        UI::HUIEventManager::Instance().DispatchUIEvent(UI::enUIEventID::UI_UPDATE_CUTOUT);
    }
};

TEST_F(ViewListeners, DestroyedViewIsNeverCalledAgain) {
    WriteProbe(UIType::HomeView, "ListeningView");
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    Frames(1);
    engine::Node* view = View(UIType::HomeView);
    ASSERT_NE(view, nullptr);
    SendBoth();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"HomeView play state", "HomeView cut-out"}));

    Heard().clear();
    engine::Destroy(view);
    Frames(1);  // destruction happens at the end of the frame
    ASSERT_EQ(View(UIType::HomeView), nullptr);
    EXPECT_EQ(UI::Message::ListenerCount(UI::MsgType::GAME_PLAY_STATE), 0u);
    SendBoth();
    EXPECT_TRUE(Heard().empty()) << Heard().front();
}

}  // namespace
