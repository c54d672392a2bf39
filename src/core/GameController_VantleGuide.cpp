// The in-board tutorial: the gate every tap passes, the guide texts, the hand and the masks. The first game
// after installation is played on the tutorial board through two forced merges (the six 1s, then the 2s that
// make), after which four closing texts follow and the tutorial is recorded as finished.
#include "core/GameController_Vantle.h"

#include "config/GameData.h"
#include "lang/LocalizedText.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "util/Timer.h"

#include "engine/core/Log.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr engine::Vector2Int kFirstGuideCell{1, 2};   // the six 1s
constexpr engine::Vector2Int kSecondGuideCell{0, 2};  // the 2s the first merge makes
constexpr float kTapHintSeconds = 0.5f;
constexpr float kMergedHintSeconds = 1.5f;
// Long enough to read a line of rules while the board refills.
constexpr float kClosingTextSeconds = 2.5f;
// The hand's finger presses towards the brick and lifts again, once per loop.
constexpr double kHandTapSeconds = 0.9;
constexpr engine::Vector2 kHandPress{-14.0f, 16.0f};
constexpr float kHandPressScale = 0.08f;
constexpr const char* kClosingTexts[] = {"LB_GUIDE_7", "LB_GUIDE_8", "LB_GUIDE_9", "LB_GUIDE_10"};

}  // namespace

bool GameController_Vantle::CheckGuide(NumberedBrick* brick) {
    if (GameData::HasFinishTutorial()) return true;
    if (isForceGuide && brick) {
        const std::vector<engine::Vector2Int> area = GetSameNumberArea(guidePos);
        if (std::find(area.begin(), area.end(), brick->pos) == area.end()) return false;
    }

    switch (guideStep) {
        case 0:  // the game starts
            isForceGuide = true;
            SetGuideText("LB_GUIDE_2", 0.0f, nullptr);
            guidePos = kFirstGuideCell;
            SetHand(true, guidePos);
            break;
        case 1:  // the first tap on the 1s selects them
            TapHintFlow(false);
            break;
        case 2:  // the second tap merges them
            CompletePendingGuideText();
            SetHand(false, guidePos);
            SetMask(nullptr, true);
            SecondGroupFlow();
            break;
        case 3:  // a tap on the 2s selects them
            CompletePendingGuideText();
            SetHand(false, guidePos);
            TapHintFlow(true);
            break;
        case 4:  // the second tap merges them: the board is the player's now
            CompletePendingGuideText();
            SetHand(false, guidePos);
            SetMask(nullptr, false);
            isForceGuide = false;
            ClosingTextsFlow();
            break;
        default:
            break;
    }
    ++guideStep;
    return true;
}

// A timed text that is cut short (the next tap completes it) goes on at once, inside that tap.

core::Flow GameController_Vantle::TapHintFlow(bool handAgain) {
    core::Step hinted(this, [&](core::Resume next) { SetGuideText("LB_GUIDE_3", kTapHintSeconds, next); });
    co_await hinted;
    SetGuideText("LB_GUIDE_4", 0.0f, nullptr);
    if (handAgain && isForceGuide) SetHand(true, guidePos);
}

core::Flow GameController_Vantle::SecondGroupFlow() {
    core::Step merged(this, [&](core::Resume next) { SetGuideText("LB_GUIDE_5", kMergedHintSeconds, next); });
    co_await merged;
    SetGuideText("LB_GUIDE_6", 0.0f, nullptr);
    guidePos = kSecondGuideCell;
    SetHand(true, guidePos);
}

core::Flow GameController_Vantle::ClosingTextsFlow() {
    for (const char* key : kClosingTexts) {
        core::Step shown(this, [&](core::Resume next) { SetGuideText(key, kClosingTextSeconds, next); });
        co_await shown;
    }
    CompleteGuide();
}

void GameController_Vantle::SetGuideText(const std::string& key, float duration, Action callback) {
    LocalizedText* text = guideTxt.Get();
    if (!text) return;
    text->GetNode().SetActive(true);
    text->SetTextID(key);
    if (duration <= 0.0f) return;
    CompletePendingGuideText();
    _timer = Timer::Register(
        duration,
        [self = engine::HandleOf(this), callback = std::move(callback)] {
            GameController_Vantle* c = self.Get();
            if (!c) return;
            c->_timer = nullptr;
            if (LocalizedText* shown = c->guideTxt.Get()) shown->GetNode().SetActive(false);
            if (callback) callback();
        },
        {}, false, false, this);
}

void GameController_Vantle::StopGuideText() { CompletePendingGuideText(); }

void GameController_Vantle::CompletePendingGuideText() {
    // Its firing actions run now: the text is hidden and its callback shows what comes next.
    if (std::shared_ptr<Timer> pending = std::exchange(_timer, nullptr)) Timer::Cancel(pending, true);
}

void GameController_Vantle::SetHand(bool show, engine::Vector2Int cell) {
    engine::Node* pointer = hand.Get();
    if (!pointer) return;
    if (show) {
        SetBrickPos(cell, pointer->Transform());
        pointer->SetAsLastSibling();
        SetMask(Get(cell), true);
    }
    if (pointer->ActiveSelf() != show) pointer->SetActive(show);
    AnimateHand(show);
}

void GameController_Vantle::AnimateHand(bool on) {
    engine::Node* pointer = hand.Get();
    engine::Node* finger = pointer ? pointer->GetChild(0) : nullptr;
    if (!finger) return;
    // The finger's rest place is where the layout put it; every loop starts from there.
    if (!handRestKnown_) {
        handRest_ = finger->Transform().anchoredPosition;
        handRestKnown_ = true;
    }
    handTapping_ = on;
    handTapAt_ = GetEngine().Time();
    finger->Transform().anchoredPosition = handRest_;
    finger->Transform().localScale = {1.0f, 1.0f, 1.0f};
}

void GameController_Vantle::Update() {
    // Driven here rather than by an endless tween, so waiting for the animations to end never waits on it.
    if (!handTapping_) return;
    engine::Node* pointer = hand.Get();
    engine::Node* finger = pointer ? pointer->GetChild(0) : nullptr;
    if (!finger || !pointer->ActiveInHierarchy()) return;
    const double phase = (GetEngine().Time() - handTapAt_) / kHandTapSeconds;
    const float press = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2.0 * std::numbers::pi));
    finger->Transform().anchoredPosition = handRest_ + kHandPress * press;
    const float scale = 1.0f - kHandPressScale * press;
    finger->Transform().localScale = {scale, scale, 1.0f};
}

void GameController_Vantle::SetMask(NumberedBrick* brick, bool on) {
    if (engine::Node* board = mask.Get(); board && board->ActiveSelf() != on) board->SetActive(on);
    if (brick) {
        const std::vector<engine::Vector2Int> area = GetSameNumberArea(brick->pos);
        for (int x = 0; x < bricksCount.x; ++x) {
            for (int y = 0; y < bricksCount.y; ++y) {
                if (NumberedBrick* other = Get(x, y))
                    other->SetMask(std::find(area.begin(), area.end(), engine::Vector2Int{x, y}) == area.end());
            }
        }
        return;
    }
    ForEach([on](NumberedBrick* other) {
        if (other) other->SetMask(on);
    });
}

void GameController_Vantle::CompleteGuide() {
    engine::Log::Info("完成引导.");
    GameData::SetHasFinishTutorial(true);
    UI::Message::Send(UI::MsgType::TUTORIAL_FINISH);
}
