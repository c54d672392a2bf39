/*
 * Drives the withdrawal form and the list of past withdrawals. The form fills its fields from the
 * account record on entry, Submit checks what was typed and may ask for confirmation, and Send
 * closes the form before handing the values to BlockManager. The list receives its entries inside
 * a RedPackageHistoryContext and rebuilds its rows from a hidden template at each entry, with
 * RedPackageHistoryItem writing the texts of one row.
 */
#include "redpacket/RedWithdrawViews.h"

#include "backend/BlockManager.h"
#include "backend/VeskoTools.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "lang/LangProxy.h"
#include "redpacket/RedContexts.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "util/DateTime.h"
#include "util/GameUtil.h"

#include "engine/template/Instantiate.h"
#include "ui/ViewTexts.h"

#include <memory>

namespace {

constexpr float kTipSeconds = 2.0f;

// A field missing from the layout reads as empty text, so Submit stops on a missing name or
// account field just as on a blank one.
std::string InputText(const engine::Handle<engine::InputField>& field) {
    const engine::InputField* input = field.Get();
    return input ? input->GetText() : std::string();
}

// Shows the bound value; only an empty one may be typed in.
void ShowBound(const engine::Handle<engine::InputField>& field, const std::string& bound) {
    engine::InputField* input = field.Get();
    if (!input) return;
    // Editing ends before the text is replaced, and the text is set without raising the field's
    // change callbacks.
    input->DeactivateInputField();
    input->SetTextWithoutNotify(bound);
    input->SetInteractable(bound.empty());
}

}  // namespace

// The entries are moved into the context, which then owns them for as long as the view needs to
// read them.
void RedPackageHistoryContext::Push(std::vector<ThirdInnerSdk::RedrawHistoryData> entries) {
    UI::ContextManager::PushContext(std::make_shared<RedPackageHistoryContext>(std::move(entries)), true);
}

// ---- The form --------------------------------------------------------------------------------------------------

void RedPackageView5::OnInit() {
    BaseView::OnInit();
    BindClick(closeBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(continueBtn, &RedPackageView5::Submit);
}

void RedPackageView5::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    const VeskoUserData& data = BlockManager::inst().UserData();
    ShowBound(zfbIF, data.alipay);
    ShowBound(contactIF, data.phoneNumber);
    ShowBound(nameIF, data.name);
    if (engine::Text* hint = hintTxt.Get())
        hint->SetText(GameUtil::Format(UI::LangText("恭喜提现{0}"), VeskoTools::GetMoneyString(data.redrawCash, false)));
}

// However the form is left, play resumes. The message goes out directly, without the stage check
// that SpriteManager::ResumeGame makes.
void RedPackageView5::OnExit(ContextPtr context) {
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    BaseView::OnExit(context);
    SetActive(false);
}

void RedPackageView5::Submit() {
    if (InputText(nameIF).empty()) {
        UI::ContextManager::PushTip("请输入姓名", kTipSeconds);
        return;
    }
    if (InputText(zfbIF).empty()) {
        UI::ContextManager::PushTip("请输入支付宝账号", kTipSeconds);
        return;
    }
    const VeskoUserData& data = BlockManager::inst().UserData();
    // The confirmation may outlive this view's node only if the whole interface goes down; then nothing is sent.
    const engine::Handle<RedPackageView5> self = engine::HandleOf(this);
    const auto send = [self] {
        if (RedPackageView5* view = self.Get()) view->Send();
    };
    // The choice rests on what the account record holds, not on the typed text. With no account
    // bound, only the account question appears, even if the name is new too; with the account
    // bound but no name, the name question appears; with both bound, nothing new is fixed and the
    // request goes out at once.
    if (data.alipay.empty())
        UI::DialogContext::PushDialog("提示", "一台手机只可绑定一个支付宝账号，绑定之后不可更改，请确认是否正确。", send,
                                      nullptr, false);
    else if (!data.name.empty())
        Send();
    else
        UI::DialogContext::PushDialog("提示", "提现账号姓名绑定后不可更改，请确认是否正确。", send, nullptr, false);
}

void RedPackageView5::Send() {
    // The texts are copied before UIPopSelf, so the request does not depend on the fields once the
    // form is closing.
    const std::string account = InputText(zfbIF);
    const std::string phone = InputText(contactIF);
    const std::string name = InputText(nameIF);
    UIPopSelf();
    BlockManager::inst().PerformRedraw(account, phone, name);
    // Before any reply: the review itself takes days, the reply only confirms it was recorded.
    UI::ContextManager::PushTip("提现成功,正在审核中", kTipSeconds);
}

// ---- The history -----------------------------------------------------------------------------------------------

std::string RedPackageHistoryItem::DateText(std::int64_t milliseconds) {
    // "yyyy-MM-dd HH:mm:ss.fffffff" → "yyyy/MM/dd HH:mm:ss"
    std::string text = DateTime::FromUnixMilliseconds(milliseconds).ToString().substr(0, 19);
    // Positions 4 and 7 are the two dashes of a date with a four-digit year: 0 milliseconds gives
    // "1970-01-01 00:00:00" after the cut and "1970/01/01 00:00:00" here.
    text[4] = '/';
    text[7] = '/';
    return text;
}

void RedPackageHistoryItem::SetInfo(const ThirdInnerSdk::RedrawHistoryData& entry) {
    LangProxy& lang = LangProxy::Instance();
    if (engine::Text* order = orderTxt.Get()) order->SetText(lang.getText("订单号：%id%", {{"id", entry.redrawM}}));
    if (engine::Text* date = dateTxt.Get())
        date->SetText(lang.getText("日期：%date%", {{"date", DateText(entry.bonusT)}}));
    // Read from the account record rather than from the entry, so all rows built together show the
    // same value.
    if (engine::Text* value = valueTxt.Get())
        value->SetText(VeskoTools::GetMoneyString(BlockManager::inst().UserData().redrawCash, false));
}

void RedPackageHistoryView::OnInit() {
    AnimateView::OnInit();
    BindClick(closeBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    BindClick(bgBtn, [](UI::BaseView& view) { view.UIPopSelf(); });
    if (engine::Node* row = listItemTemp.Get()) row->SetActive(false);
}

void RedPackageHistoryView::OnEnter(ContextPtr context) {
    SetActive(true);
    AnimateView::OnEnter(context);
    engine::ScrollRect* scroll = scrollRect.Get();
    engine::Node* content = scroll ? scroll->Content() : nullptr;
    engine::Node* row = listItemTemp.Get();
    if (!content || !row) return;
    // All children of the content node are removed, so the row template has to sit elsewhere in
    // the tree to survive until the next opening.
    for (engine::Node* old : content->Children()) {
        old->SetActive(false);  // gone at the end of the frame; not drawn beside the new rows meanwhile
        engine::Destroy(old);
    }
    // A context of another type gives null here, which leaves the list empty with a content height
    // of 0.
    const auto* history = dynamic_cast<const RedPackageHistoryContext*>(context.get());
    const float height = row->Transform().sizeDelta.y;
    int count = 0;
    if (history) {
        for (const ThirdInnerSdk::RedrawHistoryData& entry : history->datas) {
            engine::Node* copy = engine::Instantiate(*row, content, true, std::to_string(count));
            // A failed copy does not advance the count, so the next row takes its place and no gap
            // appears.
            if (!copy) continue;
            // Rows stack downwards from the top: with a height of 80, three rows sit at 0, -80 and
            // -160, and the content becomes 240 high.
            copy->Transform().anchoredPosition = {0.0f, -height * static_cast<float>(count)};
            copy->SetActive(true);
            if (auto* item = copy->GetComponent<RedPackageHistoryItem>()) item->SetInfo(entry);
            ++count;
        }
    }
    content->Transform().sizeDelta.y = height * static_cast<float>(count);
}

// Hidden only once the closing animation has ended; hiding at the start of the exit would cut it
// off.
void RedPackageHistoryView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }
