/*
 * Drives the red-packet dialogs from the offer through the amount to the balance and on to a
 * withdrawal or the history. Each view reads the account data from BlockManager when it enters,
 * and a step forward pops the current dialog, then pushes the next with play paused. Backend
 * replies arrive as messages: a view listens just before it asks and releases the listener on the
 * reply. Cash amounts are whole hundredths and are divided by 100 for events and texts.
 */
#include "redpacket/RedPackageViews.h"

#include "ads/AdTool.h"
#include "backend/BaseConfig.h"
#include "backend/BlockManager.h"
#include "backend/VeskoTools.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/GameData.h"
#include "lang/LangProxy.h"
#include "redpacket/RedContexts.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "util/GameUtil.h"

#include "engine/core/Log.h"
#include "ui/ViewTexts.h"

#include <memory>
#include <vector>

namespace {

constexpr float kBreathTimeScale = 3.0f;

void SetInteractable(const engine::Handle<engine::Button>& button, bool value) {
    if (engine::Button* b = button.Get()) b->SetInteractable(value);
}

// "余额满{0}可提现" with the threshold.
std::string ThresholdHint(int redrawCash, bool hasFloat) {
    return GameUtil::Format(UI::LangText("余额满{0}可提现"), VeskoTools::GetMoneyString(redrawCash, hasFloat));
}

// Pushes a red-packet dialog as its context's Push does: pausing the view beneath, then play.
void PushPausing(std::shared_ptr<RedBaseContext> context) {
    UI::ContextManager::PushContext(std::move(context), true);
    // Sent with each push because the balance and review dialogs send GAME_RESUME on exit; the
    // next dialog has to pause play again.
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
}

}  // namespace

// ---- The offer -------------------------------------------------------------------------------------------------

void RedPackageView1::OnInit() {
    AnimateView::OnInit();
    BindClick(closeBtn, &RedPackageView1::OnCloseClick);
    BindClick(openRedPackageBtn, &RedPackageView1::OnOpenClick);
    if (engine::Button* open = openRedPackageBtn.Get()) PlayBreathAnim(&open->GetNode(), kBreathTimeScale);
}

void RedPackageView1::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    // Set as soon as the offer shows, so closing it unopened still leaves the packet marked as
    // waiting.
    BlockManager::inst().UserData().hasUnopenReward = true;
    // QueryReward disables the open button, and the view can be entered again, so it is enabled
    // afresh each time.
    SetInteractable(openRedPackageBtn, true);
    SetInteractable(closeBtn, true);
    PlayAnimation("OnEnter", -1, 0.0f);
}

// The node stays active until the exit animation is over; hiding it earlier would cut the
// animation off.
void RedPackageView1::OnExitAnimateEnd(ContextPtr) { SetActive(false); }

void RedPackageView1::OnCloseClick() {
    // Drops a request still under way, so a late reply cannot open the amount dialog after the
    // offer was closed.
    query_.Release();
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->OnRedPacketDismiss("true|false", true);
    UIPopSelf();
}

void RedPackageView1::OnOpenClick() {
    if (GameData::HasFreeRedPack()) {
        // The query goes before the flag is cleared because QueryReward reads the flag to choose
        // the event's suffix; the other way round a free packet would be reported as
        // "ClickOpen_AD".
        QueryReward();
        GameData::SetHasFreeRedPack(false);
        return;
    }
    AdTool& ads = AdTool::inst();
    // With no video ready, one is requested and the offer stays open with its button enabled, so
    // the player can tap again.
    if (!ads.IsRewardAvaiable(true)) {
        ads.RequestDefault("ClickOpen");
        return;
    }
    // envsource is empty until QueryReward has set it, so a first video goes out as plain
    // "ClickOpen" and a later one may carry the suffix of the opening before.
    const bool started = ads.ShowVideo(
        envsource.empty() ? "ClickOpen" : envsource, [] { engine::Log::Info("Red OnReward"); },
        [] { engine::Log::Info("Red OnFalid"); }, {}, {}, true);
    // The amount is asked for at once: it does not wait for the video's reward.
    if (started) QueryReward();
}

void RedPackageView1::QueryReward() {
    // Blocks a second tap while the reply is awaited, which would otherwise ask for another
    // reward.
    SetInteractable(openRedPackageBtn, false);
    // Listening starts before the request is sent, so that even a reply delivered at once is
    // caught.
    query_ = UI::Message::AddListener(ThirdInnerSdk::OPERATION::QUERY_REWARD, {this, &RedPackageView1::OnQueryReward});
    BlockManager::inst().QueryReward();
    envsource = std::string("ClickOpen") + (GameData::HasFreeRedPack() ? "_Free" : "_AD");
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->SendRedOpenSendEvent(envsource);
}

void RedPackageView1::OnQueryReward(const std::any& payload) {
    query_.Release();
    // The pointer form of any_cast gives null for an empty or different payload instead of
    // throwing; that is how a failed request shows here.
    const auto* reply = std::any_cast<ThirdInnerSdk::BaseResponseInfo>(&payload);
    SpriteManager* trigger = SpriteManager::GetSingleton();
    if (!reply) {
        // The toast came with the failure. Play resumes, or it would stay paused behind nothing.
        UIPopSelf();
        if (trigger) trigger->ResumeGame();
        return;
    }
    if (trigger) {
        trigger->OnRedPacketDismiss("true|true", true);
        // A credit of 250 is reported as 2.5.
        trigger->SendRedOpenFinishEvent(static_cast<float>(reply->credit) / 100.0f, envsource, "success");
    }
    UIPopSelf();
    PushPausing(std::make_shared<RedPackageContext2>());
}

void RedPackageView1::SavaRewardClose() {
    // Skips the amount dialog: the offer closes and the reward is kept directly, as a tap on OK
    // would do.
    UIPopSelf();
    RedPackageView2::KeepReward();
}

// ---- The amount ------------------------------------------------------------------------------------------------

void RedPackageView2::OnInit() {
    BaseView::OnInit();
    BindClick(closeBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(okBtn, &RedPackageView2::OnOkClick);
}

void RedPackageView2::OnEnter(ContextPtr context) {
    BaseView::OnEnter(context);
    SetActive(true);
    if (engine::Button* close = closeBtn.Get()) {
        // Close is bound in OnInit but disabled on each entry, which leaves the OK button as the
        // way on.
        close->SetInteractable(false);
        if (auto* image = close->GetNode().GetComponent<engine::Image>()) image->SetColor(engine::Color::White());
    }
    const VeskoUserData& data = BlockManager::inst().UserData();
    UI::SetLabelText(hintTxt, ThresholdHint(data.redrawCash, true));
    UI::SetLabelText(txt, data.GetCurRewardStr());
}

void RedPackageView2::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    SetActive(false);
}

void RedPackageView2::OnOkClick() {
    UIPopSelf();
    KeepReward();
}

// Static, so the offer can keep a reward without an amount view. The event takes curRewardCash
// before PerformReward runs, and the button's text is read after it to show the total that call
// leaves. The balance dialog pushed last uses curRewardCash again for its "deposited" line.
void RedPackageView2::KeepReward() {
    BlockManager& account = BlockManager::inst();
    SpriteManager* trigger = SpriteManager::GetSingleton();
    if (trigger) trigger->SendRedSaveSendEvent(static_cast<float>(account.UserData().curRewardCash) / 100.0f, "SAVE_RED");
    account.PerformReward();
    if (trigger) trigger->OnRedPacketRefreshAmount(account.UserData().GetTotalCashStr());
    PushPausing(std::make_shared<RedPackageContext3>());
}

// ---- The withdrawal under review ------------------------------------------------------------------------------

void RedPackageView4::OnInit() {
    BaseView::OnInit();
    BindClick(closeBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(continueBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
}

void RedPackageView4::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    const VeskoUserData& data = BlockManager::inst().UserData();
    // This dialog has no newly added amount to announce, so the label is hidden whatever the
    // template says.
    if (engine::Text* already = alreadtTxt.Get()) already->GetNode().SetActive(false);
    UI::SetLabelText(balanceTxt, data.GetTotalCashStr());
    const std::string amount = VeskoTools::GetMoneyString(data.redrawCash, false);
    UI::SetLabelText(hintTxt, GameUtil::Format(UI::LangText("余额满{0}可提现"), amount));
    // The contact is joined on after formatting, so it is neither translated nor searched for
    // placeholders.
    UI::SetLabelText(hintTxt2, GameUtil::Format(UI::LangText("你有一笔{0}提现正在审核处理中，若账号有误请联系"), amount) + supportContact);
}

void RedPackageView4::OnExit(ContextPtr context) {
    // Both buttons just pop the view; play resumes from here, whichever way it closes.
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    BaseView::OnExit(context);
    SetActive(false);
}

// ---- The balance -----------------------------------------------------------------------------------------------

void RedPackageView3::OnInit() {
    BaseView::OnInit();
    BindClick(withdrawBtn, &RedPackageView3::OnWithdrawClick);
    BindClick(closeBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(continueBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(historyBtn, &RedPackageView3::OnHistoryClick);
    // Taken in OnInit, before any OnEnter can tint the image; read later, it could pick up noColor
    // as the default.
    if (engine::Image* image = withdrawImg.Get()) defaultColor = image->GetColor();
}

void RedPackageView3::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    const VeskoUserData& data = BlockManager::inst().UserData();
    // Kept for the whole showing, so the hint, the image colour and the check in OnWithdrawClick
    // use the same threshold.
    MAX_MONEY = data.redrawCash;
    UI::SetLabelText(drawingHint, ThresholdHint(MAX_MONEY, true));
    // Tells the two ways in apart: after KeepReward there is a fresh amount to announce, while a
    // plain tap on the button finds 0 here.
    const bool added = data.curRewardCash > 0;
    if (engine::Text* already = alreadtTxt.Get()) {
        already->SetText(GameUtil::Format(UI::LangText("{0}已存入"), data.GetCurRewardStr()));
        already->GetNode().SetActive(added);
    }
    if (engine::Text* balance = balanceTxt.Get()) {
        balance->SetText(data.GetTotalCashStr());
        // With the "deposited" line hidden, the balance stands alone and is drawn 1.3 times as
        // large.
        const float scale = added ? 1.0f : 1.3f;
        balance->GetNode().Transform().localScale = {scale, scale, 1.0f};
    }
    if (engine::Button* history = historyBtn.Get())
        history->GetNode().SetActive(data.status == BaseConfig::STATUS_RED_REACH_FINISH ||
                                     data.status == BaseConfig::STATUS_RED_REACH_ING_AGAIN);
    // A low balance changes the colour but does not disable the button: a tap still explains the
    // threshold. With a threshold of 3000, 2999 gets noColor and 3000 the default.
    if (engine::Image* image = withdrawImg.Get()) image->SetColor(data.totalCash < MAX_MONEY ? noColor : defaultColor);
}

void RedPackageView3::OnExit(ContextPtr context) {
    // A history reply that comes after closing must not push a list over the game.
    history_.Release();
    // Ends the announcement: without this, the next opening from a button tap would show the same
    // amount as just deposited.
    BlockManager::inst().UserData().curRewardCash = 0;
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    BaseView::OnExit(context);
    SetActive(false);
}

void RedPackageView3::OnWithdrawClick() {
    const VeskoUserData& data = BlockManager::inst().UserData();
    if (data.totalCash < MAX_MONEY) {
        const std::string content =
            GameUtil::Format(UI::LangText("红包余额达到{0:0.00}元方可提现"), static_cast<double>(MAX_MONEY) / 100.0);
        UI::DialogContext::PushDialog("", content, {}, {}, false, &UI::UIType::RedPackageDialog);
        return;
    }
    // Popped before the push, so that the GAME_RESUME from OnExit comes ahead of the next dialog's
    // GAME_PAUSE.
    UIPopSelf();
    // A withdrawal already in progress leads to the review notice instead of a second form.
    if (data.status == BaseConfig::STATUS_RED_REACH_ING)
        PushPausing(std::make_shared<RedPackageContext4>());
    else
        PushPausing(std::make_shared<RedPackageContext5>());
}

void RedPackageView3::OnHistoryClick() {
    // The listener lives in history_ until the reply or the dialog's exit, whichever comes first.
    history_ = UI::Message::AddListener(ThirdInnerSdk::OPERATION::REDRAW_HISTORY, {this, &RedPackageView3::OnHistory});
    BlockManager::inst().RedrawHistory();
}

void RedPackageView3::OnHistory(const std::any& payload) {
    // One reply per request: released first, the listener is gone before the history dialog goes
    // up. The entries are then copied into its context, since the payload belongs to the message.
    history_.Release();
    // A failed request delivers nothing: no list, and the toast of the failure has been shown.
    if (const auto* entries = std::any_cast<std::vector<ThirdInnerSdk::RedrawHistoryData>>(&payload))
        RedPackageHistoryContext::Push(*entries);
}
