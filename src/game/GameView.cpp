/*
 * Connects the board's controller to the screen around it: texts, buttons, dialogs and the message
 * bus. OnInit binds what lasts as long as the view, while OnEnter and OnExit add and drop the
 * listeners that act on the board, so a closed screen never starts or revives a game. The
 * controller reports changes through onUpdateState, which leads to UpdateState; orders go the
 * other way as StartGame, UseMagnet and Revive. OnEnter sets the layout first, then hands over the
 * guide nodes, then starts the game.
 */
#include "game/GameView.h"

#include "game/GameContexts.h"
#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"

#include "config/GameData.h"
#include "config/ItemType.h"
#include "core/GameController_Vantle.h"
#include "lang/LocalizedText.h"
#include "redpacket/SpriteManager.h"
#include "ui/UIExtension.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/tween/Tweens.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace {

// Skips SetActive when the node already has the wanted state, and accepts null, so a field left
// unset does no harm.
void Show(engine::Node* node, bool show) {
    if (node && node->ActiveSelf() != show) node->SetActive(show);
}

template <class T>
void ShowNodeOf(const engine::Handle<T>& handle, bool show) {
    if (T* component = handle.Get()) Show(&component->GetNode(), show);
}

}  // namespace

void GameView::OnInit() {
    BaseView::OnInit();
    BindClick(backBtn, &GameView::OnBackHomeClick);
    BindClick(pauseBtn, &GameView::OnPauseClick);
    BindClick(helpBtn, &GameView::OnHelpClick);
    tutorialFinish_ = UI::Message::AddListener(UI::MsgType::TUTORIAL_FINISH, {this, &GameView::onTutorialFinish});
    restart_ = UI::Message::AddListener(UI::MsgType::GAME_RESTART, {this, &GameView::onGameRestrt});
    if (GameController_Vantle* game = currentGame.Get()) {
        // Captures a handle rather than this, so a call that comes after the view is gone does
        // nothing. The id is kept for OnDestroy.
        updateStateId_ = game->onUpdateState.Subscribe([self = engine::HandleOf(this)] {
            if (GameView* view = self.Get()) view->UpdateState();
        });
    }
}

void GameView::OnEnter(ContextPtr context) {
    BaseView::OnEnter(context);
    SetActive(true);
    // The Listening checks keep a second OnEnter without an OnExit between from subscribing twice.
    if (!restartWhileShown_.Listening())
        restartWhileShown_ = UI::Message::AddListener(UI::MsgType::GAME_RESTART, {this, &GameView::OnGameRestart});
    if (!useItemWhileShown_.Listening())
        useItemWhileShown_ = UI::Message::AddListener(UI::MsgType::USE_ITEM, {this, &GameView::OnUseItem});
    if (!revivalWhileShown_.Listening())
        revivalWhileShown_ = UI::Message::AddListener(UI::MsgType::GAME_REVIVAL, {this, &GameView::OnRevival});
    // Must come before StartGame: it hides the mask and the hand, and would also hide them if the
    // game's start had just shown them.
    onTutorialFinish();
    if (GameController_Vantle* game = currentGame.Get()) {
        game->mask = guideMask;
        game->hand = guideHand;
        game->guideTxt = tipTxt;
        game->StartGame();
    }
    HandRedButton();
    // The guided first game shows no buttons, the red packet's included, whatever the trigger thinks of it.
    if (!GameData::HasFinishTutorial()) Show(redBtn.Get(), false);
}

void GameView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    restartWhileShown_.Release();
    useItemWhileShown_.Release();
    revivalWhileShown_.Release();
    // Off the stack the board must not play on unseen (its timers and tweens stop with it).
    SetActive(false);
}

void GameView::OnPause(ContextPtr context) {
    BaseView::OnPause(context);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
}

void GameView::OnResume(ContextPtr context) {
    BaseView::OnResume(context);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
}

void GameView::OnDestroy() {
    tutorialFinish_.Release();
    restart_.Release();
    restartWhileShown_.Release();
    useItemWhileShown_.Release();
    revivalWhileShown_.Release();
    // The controller may be gone before the view, and an id of 0 means OnInit found no controller
    // to subscribe to.
    if (GameController_Vantle* game = currentGame.Get(); game && updateStateId_)
        game->onUpdateState.Unsubscribe(updateStateId_);
    updateStateId_ = 0;
}

// Reports the key as used even when the confirmation is already open; otherwise
// GlobalGameManager::OnBackKey would go on to its own rules for the scene.
bool GameView::OnBackKey() {
    if (!UI::DialogContext::isOpenExit) OnBackHomeClick();
    return true;
}

void GameView::OnBackHomeClick() { UI::DialogContext::PushExitAffirm("GAME_HOME", nullptr); }

void GameView::OnPauseClick() {
    UI::ContextManager::PushContext(std::make_shared<PauseContext>(GlobalGameManager::CurScore(), GameData::BestScore()),
                                    true);
}

void GameView::OnHelpClick() { UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true); }

void GameView::UpdateState() {
    const int score = GlobalGameManager::CurScore();
    // The old roll is stopped before either branch, or it would go on writing its numbers over the
    // new text. From 10 to 14 the text rolls; from 14 to 0 it is set at once, as it is while the
    // text is inactive.
    if (engine::Text* text = scoreTxt.Get()) {
        // A merge's points count up; a new game (or any drop) shows at once.
        engine::Tweens::KillById(kScoreRollId);
        if (score > shownScore_ && text->GetNode().ActiveInHierarchy())
            UI::UIExtension::DoIntValueTween(text, shownScore_, score, kScoreRollSeconds).SetId(kScoreRollId);
        else
            text->SetText(std::to_string(score));
    }
    // Holds the target, not the number on screen: if 20 arrives while 10 is still rolling to 14,
    // the next roll starts at 14.
    shownScore_ = score;
    if (engine::Text* text = highTxt.Get()) text->SetText(std::to_string(GameData::BestScore()));
}

void GameView::onGameRestrt(const std::any&) {
    if (engine::Text* text = highTxt.Get()) text->SetText(std::to_string(GameData::BestScore()));
}

void GameView::OnGameRestart(const std::any&) {
    if (GameController_Vantle* game = currentGame.Get()) game->StartGame();
}

void GameView::onTutorialFinish(const std::any&) {
    const bool finished = GameData::HasFinishTutorial();
    ShowNodeOf(backBtn, finished);
    ShowNodeOf(pauseBtn, finished);
    ShowNodeOf(helpBtn, finished);
    Show(itemBtn.Get(), finished);
    SpriteManager* redPackets = SpriteManager::GetSingleton();
    // Without a SpriteManager the button stays hidden.
    Show(redBtn.Get(), finished && redPackets && redPackets->IsRedPacketWorking());
    if (finished) HandRedButton();
    Show(guideMask.Get(), false);
    Show(guideHand.Get(), false);
    if (LocalizedText* tip = tipTxt.Get()) {
        tip->SetTextID(finished ? "LB_GAME_TIP" : "LB_GUIDE_1");
        Show(&tip->GetNode(), true);
    }
}

// A payload that holds no ItemType passes the first check and counts as the magnet.
void GameView::OnUseItem(const std::any& payload) {
    // Only the magnet acts on the board; a heart is the revival's.
    if (const auto* type = std::any_cast<ItemType>(&payload); type && *type != ItemType::Magnetic) return;
    GameController_Vantle* game = currentGame.Get();
    if (!game || !GameData::HasEnoughItem(ItemType::Magnetic, 1)) return;
    if (!game->UseMagnet()) {
        UI::ContextManager::PushTip(kMagnetRefusedTip, 2.0f);
        return;
    }
    // Spent only after UseMagnet has accepted, so a refusal costs nothing.
    GameData::ChangeItemCnt(ItemType::Magnetic, -1);
}

void GameView::OnRevival(const std::any&) {
    if (GameController_Vantle* game = currentGame.Get()) game->Revive();
}

void GameView::HandRedButton() {
    SpriteManager* redPackets = SpriteManager::GetSingleton();
    if (!redPackets) return;
    redPackets->OnRedPacketResumeUi(redBtn.Get());
    redPackets->OnStageStart();
}
