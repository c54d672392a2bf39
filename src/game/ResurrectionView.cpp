/*
 * Runs a timed offer with two outcomes: revive through a rewarded video, or lose. Entering resets
 * the state, but the countdown starts only once the enter animation has ended; from then on Update
 * takes off the frame time and redraws. Both outcomes go through answered_, so whichever comes
 * first closes the view and the other returns without effect. The bus subscriptions last from
 * OnInit to OnDestroy, not just for one opening.
 */
#include "game/ResurrectionView.h"

#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"

#include "ads/AdTool.h"
#include "media/AudioManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "util/Loom.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

void ResurrectionView::OnInit() {
    AnimateView::OnInit();
    BindClick(continueBtn, &ResurrectionView::OnContinueClick);
    BindClick(noBtn, &ResurrectionView::OnNoContinueClick);
    adsWatch_ = UI::Message::AddListener(UI::MsgType::ADS_WATCH_CHANGE, {this, &ResurrectionView::OnAdsWatchChange});
    adsState_ = UI::Message::AddListener(UI::MsgType::ADS_STATE_CHANGE, {this, &ResurrectionView::OnAdsStateChange});
}

void ResurrectionView::OnDestroy() {
    adsWatch_.Release();
    adsState_.Release();
}

void ResurrectionView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    answered_ = false;
    isTimeOver = false;
    showTime = RESURRECTION_TIME;
    // No whole second equals -1, so the Refresh below is sure to write the number, whatever the
    // last opening left there.
    curSpiretIndex = -1;
    Refresh();
    const auto offer = std::dynamic_pointer_cast<ResurrectionContext>(context);
    const int heartCount = offer ? offer->heartCount : 0;
    if (!offer) engine::Log::Error("ResurrectionView: entered without a resurrection context");
    for (std::size_t i = 0; i < hearts.size(); ++i)
        if (engine::Node* heart = hearts[i].Get()) heart->SetActive(static_cast<int>(i) < heartCount);
    if (engine::Button* button = noBtn.Get()) {
        button->GetNode().SetActive(false);
        // The button is looked up again through its handle when the second is over, since it may
        // be gone by then.
        Loom::QueueOnMainThread(
            [no = engine::HandleOf(button)] {
                if (engine::Button* later = no.Get()) later->GetNode().SetActive(true);
            },
            1.0f);
    }
    corvan::AudioManager::PlayOneShot(corvan::eAudioId::Fail);
}

void ResurrectionView::OnEnterAnimateEnd(ContextPtr) { isTimeOver = true; }

void ResurrectionView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }

void ResurrectionView::Update() {
    // Returning before the subtraction holds the time still, so the offer cannot run out during a
    // video.
    if (isPause || !isTimeOver) return;
    showTime -= GetEngine().DeltaTime();
    Refresh();
    if (showTime > 0.0f) return;
    isTimeOver = false;
    OnNoContinueClick();
}

void ResurrectionView::Refresh() {
    if (engine::Image* bar = progressImg.Get()) bar->SetFillAmount(std::max(0.0f, showTime) / RESURRECTION_TIME);
    // With 4.3 s left the bar stands at 0.86 and the text at 4; the last second shows 0. Without
    // the clamp a final step to just below zero would give -1.
    const int whole = static_cast<int>(std::floor(std::max(0.0f, showTime)));
    if (whole == curSpiretIndex) return;
    curSpiretIndex = whole;
    if (engine::Text* text = numTxt.Get()) text->SetText(std::to_string(whole));
}

void ResurrectionView::OnContinueClick() {
    if (answered_) return;
    if (!AdTool::inst().IsRewardAvaiable(true)) return;
    // answered_ is set only when the callback runs, so until then the offer can still be refused.
    // That is why the callback checks it again, and why it holds a handle: the view may be gone.
    AdTool::inst().ShowVideo(source, [self = engine::HandleOf(this)] {
        ResurrectionView* view = self.Get();
        if (!view || view->answered_) return;
        view->answered_ = true;
        view->isTimeOver = false;
        view->UIPopSelf();
        if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->ResurrectionGame();
    });
}

void ResurrectionView::OnNoContinueClick() {
    if (answered_) return;
    answered_ = true;
    isTimeOver = false;
    UIPopSelf();
    // Set before GameOver, so that whatever runs inside it already reads LOSE.
    GlobalGameManager::state = GameRunState::LOSE;
    if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->GameOver(source);
}

void ResurrectionView::OnAdsWatchChange(const std::any& payload) {
    // The pointer form of any_cast gives null for a payload of another type, which then leaves
    // isPause as it was.
    if (const bool* watching = std::any_cast<bool>(&payload)) isPause = *watching;
}

void ResurrectionView::OnAdsStateChange(const std::any&) {}

bool ResurrectionView::OnBackKey() {
    PressIfShown(noBtn.Get());
    return true;
}
