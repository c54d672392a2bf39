/*
 * Ties the scene's counters, panels and buttons to the controller and the saved progress. The
 * counters poll the game state in Update, while the warning and the game-over panel subscribe to
 * controller events in Start and unsubscribe in OnDestroy. Restart goes through the progress store
 * and a scene reload, not through the controller. Callbacks that need their component hold an
 * engine handle and look it up when they run.
 */
#include "movemerge/MoveMergeScreen.h"

#include "ui/ContextManager.h"
#include "ui/GameFlow.h"
#include "ui/SceneMgr.h"
#include "ui/UIType.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace movemerge {

namespace {

// Runs `action` on every click of the button on `owner`'s node.
template <class Action>
void OnClick(engine::Component& owner, Action action) {
    if (engine::Button* button = owner.GetNode().GetComponent<engine::Button>()) button->onClick.Subscribe(action);
}

}  // namespace

void ScoreCounter::Update() {
    const GameController* owner = controller.Get();
    engine::Text* label = text.Get();
    // The controller may have no game state yet; the frame is then skipped and shown_ stays as it
    // was, so the value is drawn once the state arrives.
    if (!owner || !owner->gameState || !label) return;
    const int value = Value(*owner->gameState);
    // shown_ starts at -1, so a first score of 0 still differs and is written; after that an
    // unchanged value costs no SetText.
    if (value == shown_) return;
    shown_ = value;
    label->SetText(std::to_string(value));
}

void NoPathWarning::Start() {
    GameController* owner = controller.Get();
    if (!owner) return;
    subscription_ = owner->NoPath.Subscribe([self = engine::HandleOf(this)] {
        NoPathWarning* warning = self.Get();
        if (!warning) return;
        warning->GetNode().SetActive(true);
        if (engine::Animator* animator = warning->GetNode().GetComponent<engine::Animator>())
            animator->SetTrigger(kTrigger);
    });
}

void NoPathWarning::OnDestroy() {
    if (GameController* owner = controller.Get()) owner->NoPath.Unsubscribe(subscription_);
}

void GameOverPanel::Start() {
    // The panel node starts hidden here and is shown by the GameOver callback.
    if (engine::Node* shown = panel.Get()) shown->SetActive(false);
    GameController* owner = controller.Get();
    if (!owner) return;
    subscription_ = owner->GameOver.Subscribe([self = engine::HandleOf(this)] {
        GameOverPanel* over = self.Get();
        if (!over) return;
        const GameController* game = over->controller.Get();
        if (engine::Text* label = over->scoreTxt.Get(); label && game && game->gameState)
            label->SetText(std::to_string(game->gameState->score));
        if (engine::Node* shown = over->panel.Get()) {
            shown->SetActive(true);
            // Last among its siblings, the panel is drawn over the rest of its parent's children.
            shown->SetAsLastSibling();
        }
    });
}

void GameOverPanel::OnDestroy() {
    if (GameController* owner = controller.Get()) owner->GameOver.Unsubscribe(subscription_);
}

void RestartButton::Start() {
    OnClick(*this, [self = engine::HandleOf(this)] {
        if (RestartButton* button = self.Get()) button->Restart();
    });
}

void RestartButton::Restart() {
    UserProgress& progress = UserProgress::Current();
    if (GameState* state = progress.CurrentGameState()) {
        // UserProgress::Current() outlives the scene, so the board must be emptied in memory too,
        // or the reloaded scene would find the old one.
        state->field.clear();
        progress.SaveGameState(progress.currentGameId);
    }
    progress.Save();
    engine::SceneManager& scenes = engine::SceneManager::Of(GetEngine());
    // A press during a load starts no second one.
    if (!scenes.IsLoading()) scenes.LoadSceneAsync(scenes.ActiveSceneName());
}

void MoveMergeHomeButton::Start() {
    OnClick(*this, [] {
        if (UI::GameFlow* flow = UI::GameFlow::Installed()) flow->ToHome(kSource, 0.0f);
    });
}

void MoveMergeEntryButton::Start() {
    OnClick(*this, [self = engine::HandleOf(this)] {
        MoveMergeEntryButton* button = self.Get();
        // One press opens the mode once, however often it is tapped while the scene loads.
        if (!button || button->opening_) return;
        button->opening_ = true;
        Open();
    });
}

void MoveMergeEntryButton::Open() {
    UI::ContextManager::Instance().PopAll({&UI::UIType::SceneLoadingView});
    if (SceneMgr* scenes = SceneMgr::Instance()) scenes->LoadSceneAsync(kSceneName, true, {}, 0.0f);
}

}  // namespace movemerge
