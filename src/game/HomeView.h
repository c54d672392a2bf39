#pragma once
// The home screen: the best score, the start button, settings, help and the red-packet button. A plain view
// on the normal layer ("View/HomeView"); the player reaches it after leaving a game (or at launch once the
// tutorial is done).
//
// Start turns its button off at once, so a second tap while the start interstitial is up does nothing; the
// button comes back on the next visit.

#include "ui/BaseView.h"

#include "bus/Subscription.h"

#include "engine/core/Handle.h"

#include <any>
#include <string>

namespace engine {
class Button;
class Node;
}  // namespace engine
class LocalizedText;

class HomeView : public UI::BaseView {
public:
    static constexpr const char* kBestScoreKey = "LB_HOME_BEST_SCORE";
    static constexpr const char* kBackHomeArg = "LaunchHome";
    static constexpr const char* kSettingSource = "HOME_SETTING";
    static constexpr const char* kHelpSource = "HOME_HELP";
    // Launches after which starting a game from here tells the bus the player came back home (BACK_HOME).
    static constexpr int kBackHomeLaunchCount = 2;

    // ---- Set by the view's author (template) ----
    engine::Handle<engine::Button> startBtn;
    engine::Handle<engine::Button> settingBtn;  // may be absent
    engine::Handle<engine::Button> helpBtn;     // may be absent
    engine::Handle<engine::Node> btnRedPackage;
    engine::Handle<LocalizedText> bestScoreTxt;  // its "score" placeholder takes the best score

    // ---- Kept by the view ----
    bool needStartIntAd = false;  // from the home context: an interstitial before the game starts

    void OnInit() override;
    // Shows the view, the best score and (when the feature works) the red-packet button.
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Leaves for a new game (after the interstitial when the context asked for one).
    void StartGame();
    // Interstitial "HOME_SETTING", then the settings dialog.
    void OnSettingClick();
    // Interstitial "HOME_HELP", then the help pages.
    void OnHelpClick();
    // The backend's player account answered: the red-packet button may show now.
    void OnStartUser(const std::any& reply);

protected:
    void OnDestroy() override;

private:
    // Hands the red-packet button to the trigger and shows it, or keeps it hidden.
    void ShowRedPacketButton(bool show);
    void StopListening();

    UI::Subscription startUser_;  // until the account answers; off the bus when the view goes, at the latest
};
