/*
 * Shows the result of a finished game and leads on to a restart or the home screen. OnEnter fills
 * in the scores and pauses play, the end of the entry animation adds the sound and any record
 * banner, and the end of the exit animation resumes play. Both buttons share the answered_ flag
 * and act only in the callback given to the interstitial call.
 */
#include "game/GameOverView.h"

#include "game/GameContexts.h"
#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"

#include "ads/AdTool.h"
#include "analytics/AnalyticsTool.h"
#include "media/AudioManager.h"
#include "ui/ContextManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

void GameOverView::OnInit() {
    AnimateView::OnInit();
    BindClick(resetBtn, &GameOverView::OnResetClick);
    BindClick(homeBtn, &GameOverView::OnHomeClick);
}

void GameOverView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    // Reset on each entry, because an earlier answer leaves it set and both buttons would stay
    // dead.
    answered_ = false;
    const auto over = std::dynamic_pointer_cast<GameOverContext>(context);
    // The view is already active here; leaving early skips the texts, the pause message and the
    // analytics event.
    if (!over) {
        engine::Log::Error("GameOverView: entered without a game-over context");
        return;
    }
    if (engine::Node* badge = rankObj.Get()) badge->SetActive(over->newHighScore);
    std::string score = std::to_string(over->score);
    // On a new record the score itself is shown as the best, whatever stored value the context
    // carries.
    std::string best = std::to_string(over->newHighScore ? over->score : over->hightScore);
    // Pads the shorter text, so it must come before both SetText calls: 7 against 120 gains four
    // spaces. The analytics event below uses the unpadded numbers.
    AlignScorePair(score, best);
    if (engine::Text* text = scoreTxt.Get()) text->SetText(score);
    if (engine::Text* text = hightScoreTxt.Get()) text->SetText(best);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    AnalyticsTool::inst().EventBuild(
        "GameFinish", {"score", std::to_string(over->score), "hightScore", std::to_string(over->hightScore)});
}

void GameOverView::OnEnterAnimateEnd(ContextPtr context) {
    const auto over = std::dynamic_pointer_cast<GameOverContext>(context);
    // A context of another type falls to the other branch and plays the Fail sound.
    if (over && over->newHighScore) {
        UI::ContextManager::PushContext(std::make_shared<NewRecordContext>(), true);
        corvan::AudioManager::PlayOneShot(corvan::eAudioId::Congrats);
    } else {
        corvan::AudioManager::PlayOneShot(corvan::eAudioId::Fail);
    }
    // Switching the rows off and on again lays them out anew with the texts just set.
    if (engine::Node* rows = infoRoot.Get()) {
        rows->SetActive(false);
        rows->SetActive(true);
    }
}

void GameOverView::OnExitAnimateEnd(ContextPtr) {
    SetActive(false);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
}

void GameOverView::OnResetClick() {
    // The first press on either button wins, so further presses while the ad is pending start
    // nothing.
    if (answered_) return;
    answered_ = true;
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "GAMEOVER_RESTART", [self = engine::HandleOf(this)] {
        GameOverView* view = self.Get();
        if (!view) return;
        // Copied before the view pops itself, so the manager call below does not depend on the
        // view any more.
        const std::string from = view->source;
        view->UIPopSelf();
        if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->RestartGame(from, 0.0f);
    });
}

void GameOverView::OnHomeClick() {
    if (answered_) return;
    answered_ = true;
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "GAMEOVER_HOME", [self = engine::HandleOf(this)] {
        GameOverView* view = self.Get();
        if (!view) return;
        const std::string from = view->source;
        view->UIPopSelf();
        if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->ToHome(from, 0.0f);
    });
}

bool GameOverView::OnBackKey() {
    // The back key acts as a press on the home button, and the key counts as handled whether or
    // not that button is shown.
    PressIfShown(homeBtn.Get());
    return true;
}
