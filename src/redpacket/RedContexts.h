#pragma once
// The red-packet contexts: every red-packet dialog's context derives from RedBaseContext, so the trigger can
// tell that a red-packet dialog is on top.

#include "backend/protocol/ReplyRecords.h"
#include "ui/BaseContext.h"
#include "ui/UIType.h"

#include <vector>

class RedBaseContext : public UI::BaseContext {
public:
    using UI::BaseContext::BaseContext;
};

// The offer: a packet to open (free for the first, a video for later ones).
class RedPackageContext1 : public RedBaseContext {
public:
    RedPackageContext1() : RedBaseContext(UI::UIType::RedPackageView1) {}
};

// The amount of the opened packet, to keep.
class RedPackageContext2 : public RedBaseContext {
public:
    RedPackageContext2() : RedBaseContext(UI::UIType::RedPackageView2) {}
};

// The balance, from a button tap that may not open a packet.
class RedPackageContext3 : public RedBaseContext {
public:
    RedPackageContext3() : RedBaseContext(UI::UIType::RedPackageView3) {}
};

// A withdrawal under review.
class RedPackageContext4 : public RedBaseContext {
public:
    RedPackageContext4() : RedBaseContext(UI::UIType::RedPackageView4) {}
};

// The withdrawal form.
class RedPackageContext5 : public RedBaseContext {
public:
    RedPackageContext5() : RedBaseContext(UI::UIType::RedPackageView5) {}
};

// A packet flying in to the button while an earlier one waits unopened.
class RedPackageFlyContext : public RedBaseContext {
public:
    RedPackageFlyContext() : RedBaseContext(UI::UIType::RedPackageFlyView) {}
};

// The past withdrawals, as the backend listed them.
class RedPackageHistoryContext : public UI::BaseContext {
public:
    explicit RedPackageHistoryContext(std::vector<ThirdInnerSdk::RedrawHistoryData> entries)
        : UI::BaseContext(UI::UIType::RedPackageHistoryView), datas(std::move(entries)) {}
    // Pushes the history with pausing.
    static void Push(std::vector<ThirdInnerSdk::RedrawHistoryData> entries);

    std::vector<ThirdInnerSdk::RedrawHistoryData> datas;
};
