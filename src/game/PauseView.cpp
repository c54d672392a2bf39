/*
 * Presents the pause dialog and holds the game while it is open. Entry switches on the freeze node
 * and announces the pause; exit switches the node off, and the resume message follows once the
 * exit animation ends. The three buttons share answered_, so the first click decides and the rest
 * are ignored until the next entry.
 */
#include "game/PauseView.h"

#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"

#include "ads/AdTool.h"
#include "ui/DialogContext.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

void PauseView::OnInit() {
    AnimateView::OnInit();
    BindClick(restartBtn, &PauseView::OnRestartClick);
    BindClick(continueBtn, &PauseView::OnContinueClick);
    BindClick(homeBtn, &PauseView::OnHomeClick);
}

void PauseView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    answered_ = false;
    if (engine::Node* hold = freeze.Get()) hold->SetActive(true);
    // Sent before the context is checked, so even a wrong context gets the pause message that
    // OnExitAnimateEnd later answers with a resume.
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    const auto pause = std::dynamic_pointer_cast<PauseContext>(context);
    if (!pause) {
        engine::Log::Error("PauseView: entered without a pause context");
        return;
    }
    std::string score = std::to_string(pause->score);
    std::string best = std::to_string(pause->highScore);
    // Both strings pass through here together before either is put on screen.
    AlignScorePair(score, best);
    if (engine::Text* text = scoreTxt.Get()) text->SetText(score);
    if (engine::Text* text = scoreHightTxt.Get()) text->SetText(best);
}

void PauseView::OnExit(ContextPtr context) {
    // The exit animation's end is counted in game time: the clock must run again before it starts.
    if (engine::Node* hold = freeze.Get()) hold->SetActive(false);
    AnimateView::OnExit(context);
}

void PauseView::OnExitAnimateEnd(ContextPtr) {
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    SetActive(false);
}

void PauseView::OnHomeClick() {
    if (answered_) return;
    answered_ = true;
    UIPopSelf();
    UI::DialogContext::PushExitAffirm("PAUSE_HOME", [] {});
}

void PauseView::OnContinueClick() {
    if (answered_) return;
    answered_ = true;
    // The callback may run after the view is gone, so it holds a handle and does nothing if that
    // reads empty.
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "PAUSE_CONTINUE", [self = engine::HandleOf(this)] {
        if (PauseView* view = self.Get()) view->UIPopSelf();
    });
}

void PauseView::OnRestartClick() {
    if (answered_) return;
    answered_ = true;
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "PAUSE_RESTART", [self = engine::HandleOf(this)] {
        PauseView* view = self.Get();
        if (!view) return;
        // Copied before the pop, so the restart does not depend on the view afterwards.
        const std::string from = view->source;
        view->UIPopSelf();
        if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->RestartGame(from, 0.0f);
    });
}

bool PauseView::OnBackKey() { return false; }
