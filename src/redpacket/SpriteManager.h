#pragma once
// SpriteManager, the red-packet trigger: decides when a red-packet offer opens (after a merge, with a chance
// that falls as the balance grows, or from the red-packet button), keeps the screen's button (shown, amount,
// attention animation) up to date, pauses and resumes play around the offers, starts the account login, and
// sends the red-packet analytics events for the red-packet screens.
// Reached through GetSingleton() (made on first use, kept across scene loads). Main thread only.

#include "bus/Subscription.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "util/ComponentSingleton.h"

#include <any>
#include <string>

class SpriteManager : public ComponentSingleton<SpriteManager> {
public:
    // Starts the player-account login when it is needed.
    void Init();
    int InitCount() const { return initCount_; }

    // Red packets can be offered: the backend client is on and the red-packet screens are installed.
    bool IsRedPacketWorking() const;

    // ON_TRIGGER_RED: a merge may spawn a new packet, unless a red-packet dialog is already on top.
    void onTriggerRed(const std::any& payload);
    // The red-packet button was tapped.
    void OnRedPacketClick(bool canOpen);
    // Opens the offer (or the balance when `canOpen` is false); true when something opened.
    bool TryShowRedPacket(bool canOpen, bool isNew, const std::string& source);
    // The chance roll: never before the tutorial ends; button taps and free packets always pass.
    bool CheckChance(bool isNew);

    // Play has started on the game screen; refreshes the button.
    void OnStageStart();
    // Adopts and refreshes a screen's red-packet button; logs in when needed.
    void OnRedPacketResumeUi(engine::Node* button);
    // START_USER_ACCOUNT while waiting for the login: refresh the button once.
    void OnStartUser(const std::any& payload);
    // A red-packet view closed; `param` is "<canOpen>|<opened>", each "true" or "false".
    void OnRedPacketDismiss(const std::string& param, bool needResume);
    void OnRedPacketRefreshAmount(const std::string& amount);
    void OnRedPacketAdReward(const std::string& param);
    void OnRedPacketCreateUi();
    void OnRedPacketPauseUi();
    void OnRedPacketAdShow();
    void OnRedPacketAdClick();
    void OnRedPacketShow(const std::string& param);
    void OnRedPacketDestroyUi();

    void PauseGame();
    void ResumeGame();

    void SetRedPacketButtonAnimate(bool animate);
    void SetRedPacketButtonActive(bool active);
    void SetRedPacketButtonText(const std::string& text);

    // The red-packet analytics events (see backend/RedPacketEvents.h).
    void SendRedGetEvent(const std::string& source);
    void SendRedInitEvent(float total);
    void SendRedOpenSendEvent(const std::string& source);
    void SendRedOpenFinishEvent(float reward, const std::string& source, const std::string& errMsg);
    void SendRedSaveSendEvent(float reward, const std::string& source);
    void SendRedSaveFinishEvent(float reward, const std::string& source, const std::string& errMsg);
    void SendRedRedrawSendEvent(const std::string& source);
    void SendRedSaveFinishEvent(const std::string& source, const std::string& errMsg);

    // The button's attention animation as last set (the button's animator follows it once it has one).
    bool ButtonAnimating() const { return buttonAnimating_; }

    engine::Handle<engine::Node> redPacketButton;
    bool isStageStarted = false;

protected:
    void onAwake() override;

private:
    // The login, or the remote configuration first when it has not counted as loaded.
    void StartLogin();

    UI::Subscription triggerRed_;
    UI::Subscription startUser_;
    bool buttonAnimating_ = false;
    int initCount_ = 0;
};
