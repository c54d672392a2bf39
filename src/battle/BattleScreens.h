#pragma once
// The battle screens: the main screen with its two pages (the opponent group and the players who robbed the
// player), the duel that reveals the outcome the backend decided, and the player's own battle history. The
// battle manager owns the data and the requests; these screens ask for it, listen for the replies and draw
// rows. Rows come from a pool per list: a shorter list hides the rows it does not need, never destroys them.
//
//   BattleMainContext::Push(0);   // BattleContexts.h: the opponents page
//
// RegisterBattleScreenComponents() makes them known to templates. Main thread only.

#include "backend/protocol/ReplyRecords.h"
#include "bus/Subscription.h"
#include "ui/BaseView.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/template/Prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "yyyy-MM-dd HH:mm:ss" in local time, of UTC milliseconds.
std::string BattleLocalTimeText(int64_t utcMilliseconds);

// An opponent row: the opponent's balance and name, and the rob button until the row has been fought.
class BattleItem : public engine::Component {
public:
    engine::Handle<engine::Text> txtMoney;
    engine::Handle<engine::Text> txtName;
    engine::Handle<engine::Text> txtBtnBattle;  // the outcome, once fought
    engine::Handle<engine::Button> btnBattle;
    ThirdInnerSdk::BattleUserInfo netInfo;

    void SetInfo(const ThirdInnerSdk::BattleUserInfo& row);

private:
    void OnClick();
    bool wired_ = false;
};

// A revenge row: who robbed the player, how much and when; the fight-back button until fought back.
class RevengeItem : public engine::Component {
public:
    engine::Handle<engine::Text> txtMoney;
    engine::Handle<engine::Text> txtName;
    engine::Handle<engine::Text> txtTime;
    engine::Handle<engine::Text> txtBtnBattle;
    engine::Handle<engine::Button> btnBattle;
    ThirdInnerSdk::HistoryUserInfo netInfo;

    void SetInfo(const ThirdInnerSdk::HistoryUserInfo& entry);

private:
    void OnClick();
    bool wired_ = false;
};

// A row of the player's own history.
class HistoryItem : public engine::Component {
public:
    engine::Handle<engine::Text> txtMoney;
    engine::Handle<engine::Text> txtName;
    engine::Handle<engine::Text> txtTime;
    ThirdInnerSdk::HistoryUserInfo netInfo;

    void SetInfo(const ThirdInnerSdk::HistoryUserInfo& entry);
};

class BattleMainView : public UI::BaseView {
public:
    engine::Prefab listItemTemplate;    // an opponent row (BattleItem)
    engine::Prefab recordItemTemplate;  // a revenge row (RevengeItem)
    engine::Handle<engine::Node> battleGroup;
    engine::Handle<engine::Node> historyGroup;
    engine::Handle<engine::Node> btnAddCntTitle;
    engine::Handle<engine::Button> btnChange;
    engine::Handle<engine::Button> btnAddCnt;
    engine::Handle<engine::Button> btnHistory;
    engine::Handle<engine::Toggle> tgBattle;
    engine::Handle<engine::Toggle> tgRevenge;
    engine::Handle<engine::ScrollRect> battleList;
    engine::Handle<engine::ScrollRect> recordList;
    engine::Handle<engine::Text> battleCnt;
    engine::Handle<engine::Text> historyTxt;
    engine::Handle<engine::Text> addTimeTxt;

    std::vector<engine::Handle<BattleItem>> battleItemList;
    std::vector<engine::Handle<RevengeItem>> revengeItemList;
    bool isShowed = false;

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Counters, opponent rows and revenge rows from the battle manager.
    void RefreshAll();
    void RefreshCounters();
    void RefreshBattleRows();
    void RefreshRevengeRows();

protected:
    void Update() override;

private:
    void OnRefreshUi(const std::any& payload);
    void OnTomorrow(const std::any& payload);
    void OnBattleToggle(bool on);
    void OnRevengeToggle(bool on);
    void OnChangeClick();
    void OnAddCntClick();
    void OnHistoryClick();
    void SendRefreshCmd(bool isChange);
    void SendHistoryCmd(bool isRevenge);
    void OnBattleInfos(const std::any& payload);
    void OnRevengeInfos(const std::any& payload);

    UI::Subscription refreshUi_;
    UI::Subscription tomorrow_;
    UI::Subscription battleInfos_;
    UI::Subscription revengeInfos_;
};

class BattleGameView : public UI::BaseView {
public:
    engine::Handle<engine::Text> nameLeft;
    engine::Handle<engine::Text> nameRight;
    engine::Handle<engine::Button> btnPause;  // stops the cursor: once per duel
    engine::Handle<engine::Node> leftImg;
    engine::Handle<engine::Node> rightImg;
    engine::Handle<engine::Node> cursor;
    std::optional<ThirdInnerSdk::BattleUserInfo> netInfo;
    std::optional<ThirdInnerSdk::HistoryUserInfo> recordInfo;
    engine::Sequence seq;
    engine::Vector2 originPos;

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

private:
    void StartCursor();
    void OnPauseClick();
    // Settles the battle and shows its result dialog.
    static void SendResult(std::optional<ThirdInnerSdk::BattleUserInfo>& rob,
                           std::optional<ThirdInnerSdk::HistoryUserInfo>& back, bool win);
};

class BattleHistoryView : public UI::BaseView {
public:
    engine::Handle<engine::Text> historyTxt;
    engine::Prefab listItemTemplate;  // a HistoryItem row
    engine::Handle<engine::ScrollRect> recordList;
    std::vector<engine::Handle<HistoryItem>> battleItemList;

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void Refresh();

private:
    void OnHistory(const std::any& payload);
    UI::Subscription history_;
};

void RegisterBattleScreenComponents();
