#pragma once
// ResurrectionView: the resurrection offer ("View/Dialogs/ResurrectionView", ResurrectionContext). A 5 s
// countdown (bar and whole seconds) runs after the enter animation and stops while an ad video plays
// (ADS_WATCH_CHANGE); a rewarded video revives the game, refusing or running out ends it. The give-up button
// appears 1 s after opening, so a hurried tap does not end the game by mistake.

#include "ui/AnimateView.h"

#include "bus/Subscription.h"

#include "engine/core/Handle.h"

#include <any>
#include <vector>

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

class ResurrectionView : public UI::AnimateView {
public:
    static constexpr float RESURRECTION_TIME = 5.0f;

    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> noBtn;
    engine::Handle<engine::Image> progressImg;  // filled: the time left
    std::vector<engine::Handle<engine::Node>> hearts;
    engine::Handle<engine::Text> numTxt;        // the whole seconds left
    bool isTimeOver = false;  // the countdown runs
    float showTime = 0.0f;
    int curSpiretIndex = -1;  // the whole second shown last
    bool isPause = false;     // an ad video is playing

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnEnterAnimateEnd(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

    // A rewarded video; when it pays: close and revive.
    void OnContinueClick();
    // Close and end the game.
    void OnNoContinueClick();
    // The back key declines, as the "no" button does.
    bool OnBackKey() override;
    // The bar from the time left; the seconds text when the whole second changed.
    void Refresh();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void OnAdsWatchChange(const std::any& payload);
    void OnAdsStateChange(const std::any& payload);

    UI::Subscription adsWatch_;  // both off the bus when the view goes, at the latest
    UI::Subscription adsState_;
    bool answered_ = false;  // closed once per opening (a tap and the time running out in the same frame)
};
