#pragma once
// The red-packet dialogs: the offer (RedPackageView1: open the packet, free the first time, after a rewarded
// video later), the amount (RedPackageView2: keep it), and the balance (RedPackageView3). The backend decides
// the amount and confirms the credit through the account (BlockManager).

#include "bus/Subscription.h"
#include "ui/AnimateView.h"
#include "ui/BaseView.h"

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <any>
#include <string>

class RedPackageView1 : public UI::AnimateView {
public:
    engine::Handle<engine::Button> openRedPackageBtn;
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Node> root;
    std::string envsource;  // the analytics source of this opening

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
    // The amount dialog's keep action, offered here too for a layout that wants it.
    void SavaRewardClose();

private:
    void OnCloseClick();
    void OnOpenClick();
    void QueryReward();
    void OnQueryReward(const std::any& payload);

    UI::Subscription query_;
};

class RedPackageView2 : public UI::BaseView {
public:
    engine::Handle<engine::Button> okBtn;
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Text> txt;      // the amount
    engine::Handle<engine::Text> hintTxt;  // the withdrawal threshold

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Keeps the amount: credited at once, the button's balance raised, then the balance dialog.
    static void KeepReward();

private:
    void OnOkClick();
};

// The withdrawal under review: the balance, the threshold and whom to contact when the account is wrong.
class RedPackageView4 : public UI::BaseView {
public:
    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Text> alreadtTxt;
    engine::Handle<engine::Text> balanceTxt;
    engine::Handle<engine::Text> hintTxt;
    engine::Handle<engine::Text> hintTxt2;
    std::string supportContact;  // the support address, set in the layout

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
};

class RedPackageView3 : public UI::BaseView {
public:
    int MAX_MONEY = 100;  // the withdrawal threshold, from the account at every entry
    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Button> withdrawBtn;
    engine::Handle<engine::Button> historyBtn;  // optional
    engine::Handle<engine::Text> alreadtTxt;    // "{0}已存入"
    engine::Handle<engine::Text> balanceTxt;
    engine::Handle<engine::Text> drawingHint;
    engine::Handle<engine::Image> withdrawImg;
    engine::Color noColor{0.6f, 0.6f, 0.6f, 1.0f};  // below the threshold
    engine::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

private:
    void OnWithdrawClick();
    void OnHistoryClick();
    void OnHistory(const std::any& payload);

    UI::Subscription history_;
};
