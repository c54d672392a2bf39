// The home screen destroyed while it still waits for the player account's answer: it is off the bus, and the
// answer arriving afterwards reaches nothing (under the sanitizers a call into the freed view would stop the run).
#include "HomeScreenFixture.h"

#include "game/GameContexts.h"

#include "backend/protocol/Operation.h"
#include "bus/Message.h"
#include "engine/core/Engine.h"

#include <any>
#include <memory>

namespace {

using UI::UIType;

constexpr auto kStartUser = ThirdInnerSdk::OPERATION::START_USER_ACCOUNT;

class DestroyedView : public homescreentest::ScreenTest {};

TEST_F(DestroyedView, HomeScreenNoLongerHearsTheAccount) {
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    Frames(2);
    engine::Node* home = View(UIType::HomeView);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(UI::Message::ListenerCount(kStartUser), 1u) << "the screen waits for the account";

    engine::Destroy(home);
    Frames(1);
    ASSERT_EQ(View(UIType::HomeView), nullptr);
    EXPECT_EQ(UI::Message::ListenerCount(kStartUser), 0u);
    UI::Message::Send(kStartUser, std::any{});
    Frames(1);
}

}  // namespace
