#pragma once
// The withdrawal form (RedPackageView5) and the withdrawal history (RedPackageHistoryView with its rows).
// The payment account, telephone number and name typed here go to the account record and the request only:
// never to the log, to analytics or to a toast.

#include "backend/protocol/ReplyRecords.h"
#include "ui/AnimateView.h"
#include "ui/BaseView.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

class RedPackageView5 : public UI::BaseView {
public:
    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::InputField> zfbIF;      // payment account
    engine::Handle<engine::InputField> contactIF;  // telephone, may stay empty
    engine::Handle<engine::InputField> nameIF;
    engine::Handle<engine::Text> hintTxt;

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    // Shows what is bound; a bound value cannot be edited.
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Checks the inputs and sends, asking first when the account or the name is about to be bound for good.
    void Submit();

private:
    void Send();
};

// One past withdrawal: its order number, its date and the threshold (an entry carries no amount).
class RedPackageHistoryItem : public engine::Component {
public:
    engine::Handle<engine::Text> orderTxt;
    engine::Handle<engine::Text> dateTxt;
    engine::Handle<engine::Text> valueTxt;

    void SetInfo(const ThirdInnerSdk::RedrawHistoryData& entry);
    // "yyyy/MM/dd HH:mm:ss" of milliseconds since 1970-01-01, without a time-zone conversion.
    static std::string DateText(std::int64_t milliseconds);
};

class RedPackageHistoryView : public UI::AnimateView {
public:
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<engine::Node> listItemTemp;  // the row template, kept hidden
    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Button> bgBtn;  // the dimmed background

    engine::Button* BackKeyButton() override { return closeBtn.Get(); }
    void OnInit() override;
    // Builds one row per entry of the context, in order.
    void OnEnter(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
};
