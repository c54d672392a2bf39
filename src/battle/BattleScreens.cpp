/*
 * Shows the battle mode's main screen, duel and history, together with the rows of their lists,
 * all from data held by BattleManager. To load data, a view adds a bus listener, sends the request
 * through the manager, and on the reply drops the listener and redraws from the manager's copy.
 * Clicking a row opens the duel when a battle is left. The duel only acts out a result already
 * stored in the row, then settles it through the manager, whose BATTLE_REFRESH_UI message redraws
 * the main screen. The rows are pooled, so their SetInfo runs many times on the same object.
 */
#include "battle/BattleScreens.h"

#include "ads/AdTool.h"
#include "backend/VeskoTools.h"
#include "backend/protocol/Operation.h"
#include "battle/BattleContexts.h"
#include "battle/BattleInfo.h"
#include "battle/BattleManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "lang/LangProxy.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/UIComponents.h"
#include "ui/UIType.h"
#include "util/GameUtil.h"
#include "util/Loom.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Layout.h"
#include "ui/ViewTexts.h"

#include <algorithm>
#include <ctime>

namespace {

using ThirdInnerSdk::BattleInfos;
using ThirdInnerSdk::BattleUserInfo;
using ThirdInnerSdk::HistoryInfos;
using ThirdInnerSdk::HistoryUserInfo;
using ThirdInnerSdk::OPERATION;

// Both rewarded videos, the one for a new group and the one for an extra battle, are requested and
// shown under this source.
constexpr const char* kVideoSource = "BattleAdd";

// A missing node is skipped, so a view with an unbound field still works.
void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}
template <class T>
void Show(const engine::Handle<T>& handle, bool shown) {
    if (T* object = handle.Get()) object->GetNode().SetActive(shown);
}
// Chosen over the template for node handles, because a node is switched directly and not through
// GetNode().
void Show(const engine::Handle<engine::Node>& handle, bool shown) { Show(handle.Get(), shown); }

// Reads the node's own flag, not that of its parents; a lost node counts as inactive.
bool Active(const engine::Handle<engine::Node>& node) { return node.Get() && node.Get()->ActiveSelf(); }

BattleManager& Battles() { return *BattleManager::GetSingleton(); }

// Fits the pool to `count` entries: rows are made from `rowTemplate` under the list's content when the pool is
// short, the first `count` are shown and filled, the rest hidden. Rows are never destroyed.
template <class Item, class Entry>
void FillPool(std::vector<engine::Handle<Item>>& pool, const engine::Prefab& rowTemplate,
              const engine::Handle<engine::ScrollRect>& list, const std::vector<Entry>& entries) {
    engine::ScrollRect* scroll = list.Get();
    engine::Node* content = scroll ? scroll->Content() : nullptr;
    // With 3 pooled rows and 5 entries this adds "Item3" and "Item4"; a later list of 2 entries
    // hides the last three rows again. Without a content node no rows are made, but those already
    // pooled are still filled.
    while (content && pool.size() < entries.size()) {
        engine::Node* row = rowTemplate.Instantiate(content, true, "Item" + std::to_string(pool.size()));
        Item* item = row ? row->GetComponent<Item>() : nullptr;
        // The pool does not grow when the template yields no such component, so without this exit
        // the loop would never end.
        if (!item) break;
        pool.emplace_back(item);
    }
    for (std::size_t i = 0; i < pool.size(); ++i) {
        Item* item = pool[i].Get();
        // A row destroyed elsewhere keeps its place in the pool, so the other rows keep their
        // index.
        if (!item) continue;
        item->GetNode().SetActive(i < entries.size());
        if (i < entries.size()) item->SetInfo(entries[i]);
    }
}

}  // namespace

// The division drops the milliseconds. localtime_r writes into the local struct, not a shared
// buffer, and applies the device's time zone.
std::string BattleLocalTimeText(int64_t utcMilliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(utcMilliseconds / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format yields 19 characters for a four-digit year, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// ---- Rows ------------------------------------------------------------------------------------------------------

void BattleItem::SetInfo(const BattleUserInfo& row) {
    // Kept for OnClick, which opens the duel with the row shown last.
    netInfo = row;
    // The pool fills the same row again on each refresh. Subscribing each time would make one
    // click open several duels.
    if (!wired_) {
        if (engine::Button* button = btnBattle.Get()) button->onClick.Subscribe([this] { OnClick(); });
        wired_ = true;
    }
    UI::SetLabelText(txtMoney, VeskoTools::GetMoneyString(row.total, true));
    UI::SetLabelText(txtName, row.name);
    // The button and the result text exclude each other: a row not yet fought offers the button, a
    // fought one shows how it ended.
    Show(btnBattle, !row.hasBattle);
    Show(txtBtnBattle, row.hasBattle);
    if (row.hasBattle) UI::SetLabelText(txtBtnBattle, UI::LangText(row.result == 1 ? "抢夺成功" : "抢夺失败"));
}

void BattleItem::OnClick() {
    // With no battle left the manager shows its tip and no duel opens.
    if (Battles().HasBattleCnt(true)) BattleGameContext::Push(netInfo);
}

void RevengeItem::SetInfo(const HistoryUserInfo& entry) {
    netInfo = entry;
    // Subscribed once per row object, as in BattleItem, since rows are reused.
    if (!wired_) {
        if (engine::Button* button = btnBattle.Get()) button->onClick.Subscribe([this] { OnClick(); });
        wired_ = true;
    }
    // The sign is turned for display: a credit of -120 is formatted as 120.
    UI::SetLabelText(txtMoney, VeskoTools::GetMoneyString(-entry.credit, true));
    UI::SetLabelText(txtName, entry.name);
    UI::SetLabelText(txtTime, BattleLocalTimeText(entry.time));
    // The type, not backResult, tells whether the entry has been used. The manager sets it when a
    // fight back is settled, won or lost.
    const bool foughtBack = entry.type == BattleDefine::TYPE_FIGHT_BACK;
    // Set for each entry in both directions, since a reused row may have been disabled by the
    // entry it showed before.
    if (engine::Button* button = btnBattle.Get()) button->SetInteractable(!foughtBack);
    Show(btnBattle, !foughtBack);
    Show(txtBtnBattle, foughtBack);
    if (foughtBack) UI::SetLabelText(txtBtnBattle, UI::LangText(entry.backResult == 1 ? "已抢回" : "抢夺失败"));
}

void RevengeItem::OnClick() {
    if (Battles().HasBattleCnt(true)) BattleGameContext::Push(netInfo);
}

// These rows have no button, so nothing is wired here. The credit is shown as a gain with a
// leading "+", without the change of sign RevengeItem makes.
void HistoryItem::SetInfo(const HistoryUserInfo& entry) {
    netInfo = entry;
    UI::SetLabelText(txtMoney, GameUtil::Format("+{0}", VeskoTools::GetMoneyString(entry.credit, true)));
    UI::SetLabelText(txtName, entry.name);
    UI::SetLabelText(txtTime, BattleLocalTimeText(entry.time));
}

// ---- The main screen -------------------------------------------------------------------------------------------

void BattleMainView::OnInit() {
    BaseView::OnInit();
    if (engine::Toggle* toggle = tgBattle.Get()) toggle->onValueChanged.Subscribe([this](bool on) { OnBattleToggle(on); });
    if (engine::Toggle* toggle = tgRevenge.Get())
        toggle->onValueChanged.Subscribe([this](bool on) { OnRevengeToggle(on); });
    BindClick(btnChange, &BattleMainView::OnChangeClick);
    BindClick(btnAddCnt, &BattleMainView::OnAddCntClick);
    BindClick(btnHistory, &BattleMainView::OnHistoryClick);
    // For the life of the view: counters and rows follow the manager even while another screen is on top.
    refreshUi_ = UI::Message::AddListener(UI::MsgType::BATTLE_REFRESH_UI, {this, &BattleMainView::OnRefreshUi});
    tomorrow_ = UI::Message::AddListener(UI::MsgType::TOMORROW_COMMING, {this, &BattleMainView::OnTomorrow});
}

// The order matters: the panels are set first, one request goes out for the chosen page, then the
// toggles follow, and isShowed turns true last. Were it true earlier, a toggle could send a second
// request.
void BattleMainView::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    const auto* main = dynamic_cast<const BattleMainContext*>(context.get());
    // Any page other than 1, or a context of another type, opens the opponent page.
    const int page = main && main->page == 1 ? 1 : 0;
    Show(battleGroup, page == 0);
    Show(battleList, page == 0);
    Show(historyGroup, page == 1);
    Show(recordList, page == 1);
    if (page == 1)
        SendHistoryCmd(true);
    else
        SendRefreshCmd(false);
    // isShowed is still false: the toggles' reactions only move the panels.
    if (engine::Toggle* toggle = tgBattle.Get()) toggle->SetIsOn(page == 0);
    if (engine::Toggle* toggle = tgRevenge.Get()) toggle->SetIsOn(page == 1);
    // Draws what the manager already holds, so the page is not empty while the reply is on its
    // way.
    RefreshAll();
    isShowed = true;
    Battles().SendOpenBattleMain();
}

void BattleMainView::OnExit(ContextPtr context) {
    // A late reply no longer redraws this view, but the manager's own listener still stores it.
    // The two listeners from OnInit stay.
    revengeInfos_.Release();
    battleInfos_.Release();
    // Must be false before the next OnEnter, which sets the toggles and counts on their handlers
    // sending nothing.
    isShowed = false;
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    BaseView::OnExit(context);
    SetActive(false);
}

void BattleMainView::OnRefreshUi(const std::any&) { RefreshAll(); }

// Asks for a new group, not a refresh, so the group held from the day before is dropped first.
void BattleMainView::OnTomorrow(const std::any&) { SendRefreshCmd(true); }

void BattleMainView::OnBattleToggle(bool on) {
    // Tested before the panel is shown; afterwards the group would be active and the request would
    // never go out. Choosing the page that is already open sends nothing.
    if (on && !Active(battleGroup) && isShowed) SendRefreshCmd(false);
    Show(battleGroup, on);
    Show(battleList, on);
}

void BattleMainView::OnRevengeToggle(bool on) {
    // The same order as in OnBattleToggle; opening this page reloads the revenge list.
    if (on && !Active(historyGroup) && isShowed) SendHistoryCmd(true);
    Show(historyGroup, on);
    Show(recordList, on);
}

void BattleMainView::OnChangeClick() {
    AdTool& ads = AdTool::inst();
    // With no video ready, this click only asks for one to be loaded; the group stays as it is.
    if (!ads.IsRewardAvaiable(true)) {
        ads.RequestReward(kVideoSource);
        return;
    }
    // The video may end after the view is gone, so the callback holds a handle and checks it
    // instead of keeping a bare pointer.
    const engine::Handle<BattleMainView> self(this);
    ads.ShowVideo(
        kVideoSource,
        [self] {
            if (BattleMainView* view = self.Get()) view->SendRefreshCmd(true);
        },
        {}, {}, {}, true);
}

void BattleMainView::OnAddCntClick() {
    // Checked before the video, because AddBattleCnt does nothing without an allowance and the
    // player would have watched for no reward.
    if (Battles().UserData().leftAddCnt <= 0) {
        UI::ContextManager::PushTip("已无可增加次数", 2.0f);
        return;
    }
    AdTool& ads = AdTool::inst();
    if (!ads.IsRewardAvaiable(true)) {
        ads.RequestReward(kVideoSource);
        return;
    }
    // The callback needs no view: the battle is added even if this screen has closed, and the
    // counters are redrawn through BATTLE_REFRESH_UI.
    ads.ShowVideo(kVideoSource, [] { Battles().AddBattleCnt(); }, {}, {}, {}, true);
}

void BattleMainView::OnHistoryClick() { BattleHistoryContext::Push(); }

// The listener is in place before the request goes out, so even an immediate reply is seen. With
// `isChange` the held group is forgotten first.
void BattleMainView::SendRefreshCmd(bool isChange) {
    // Registered after the manager's own listener, so the rows show the group the manager has just taken.
    battleInfos_ = UI::Message::AddListener(OPERATION::BATTLE_INFOS, {this, &BattleMainView::OnBattleInfos});
    if (isChange)
        Battles().RequestNewGroup();
    else
        Battles().RequestBattleInfos();
}

void BattleMainView::OnBattleInfos(const std::any& payload) {
    // One reply per request: the listener goes even when the payload has another type, in which
    // case the rows stay as they are.
    battleInfos_.Release();
    if (std::any_cast<BattleInfos>(&payload)) RefreshAll();
}

// The listener hears REVENGE_INFOS only, which is the reply to a request made with true; both
// callers pass true.
void BattleMainView::SendHistoryCmd(bool isRevenge) {
    revengeInfos_ = UI::Message::AddListener(OPERATION::REVENGE_INFOS, {this, &BattleMainView::OnRevengeInfos});
    Battles().RequestHistory(isRevenge);
}

void BattleMainView::OnRevengeInfos(const std::any& payload) {
    revengeInfos_.Release();
    if (std::any_cast<HistoryInfos>(&payload)) RefreshAll();
}

// Refreshes the hidden page too, so switching pages shows current rows before the new reply comes.
void BattleMainView::RefreshAll() {
    RefreshCounters();
    RefreshBattleRows();
    RefreshRevengeRows();
}

void BattleMainView::RefreshCounters() {
    // Unknown (-1) until the first group reply: shown as none left.
    const int left = std::max(0, Battles().UserData().leftBattleCnt);
    const std::string text = GameUtil::Format(UI::LangText("今日剩余抢夺次数:{0}"), left);
    UI::SetLabelText(battleCnt, text);
    UI::SetLabelText(historyTxt, text);
}

void BattleMainView::RefreshBattleRows() {
    const auto& group = Battles().UserData().lastNetInfo;
    // The group is empty after RequestNewGroup until the reply arrives.
    if (!group) return;  // the rows of the last group stay
    FillPool(battleItemList, listItemTemplate, battleList, group->list);
}

void BattleMainView::RefreshRevengeRows() {
    const auto& revenge = Battles().revengeHistorys;
    // Nothing has been loaded yet in this run, so there is nothing to fill.
    if (!revenge) return;
    FillPool(revengeItemList, recordItemTemplate, recordList, revenge->list);
}

// Polled on each frame because the cool-down ends by the clock alone and no message announces it.
// The title and the countdown take turns: one is shown while the other is hidden.
void BattleMainView::Update() {
    BattleManager& battles = Battles();
    const bool canAdd = battles.CanAddCnt();
    if (engine::Button* button = btnAddCnt.Get()) button->SetInteractable(canAdd);
    Show(btnAddCntTitle, canAdd);
    Show(addTimeTxt, !canAdd);
    if (!canAdd) UI::SetLabelText(addTimeTxt, battles.GetAddCntLeftTime());
}

// ---- The duel --------------------------------------------------------------------------------------------------

void BattleGameView::OnInit() {
    BaseView::OnInit();
    // Taken once, before any tween has moved the pointer; StartCursor returns to it at each duel.
    if (engine::Node* pointer = cursor.Get()) originPos = pointer->Transform().anchoredPosition;
    BindClick(btnPause, &BattleGameView::OnPauseClick);
}

void BattleGameView::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    // Both are cleared because the view can be entered again, and a leftover recordInfo would win
    // over the new netInfo.
    netInfo.reset();
    recordInfo.reset();
    if (const auto* game = dynamic_cast<const BattleGameContext*>(context.get())) {
        netInfo = game->netInfo;
        recordInfo = game->recordInfo;
    }
    // OnPauseClick leaves the button disabled, so each new duel has to enable it.
    if (engine::Button* button = btnPause.Get()) button->SetInteractable(true);
    BattleManager& battles = Battles();
    UI::SetLabelText(nameLeft, battles.PlayerBattleName());
    // A fight back comes before a rob, the same precedence as in OnPauseClick and SendResult.
    UI::SetLabelText(nameRight, recordInfo ? recordInfo->name : netInfo ? netInfo->name : std::string());
    StartCursor();
    battles.SendOpenBattleGame();
}

void BattleGameView::OnExit(ContextPtr context) {
    // The loop is endless and would go on moving the pointer of a hidden screen.
    seq.Kill();
    BaseView::OnExit(context);
    SetActive(false);
}

void BattleGameView::StartCursor() {
    engine::Node* pointer = cursor.Get();
    if (!pointer) return;
    // Ends an earlier loop first; otherwise two sequences would pull at the same pointer.
    seq.Kill();
    pointer->Transform().anchoredPosition = originPos;
    // A missing image counts as width 0, so the pointer does not swing to that side.
    const float right = rightImg.Get() ? engine::RectLayout::Size(*rightImg.Get()).x : 0.0f;
    const float left = leftImg.Get() ? engine::RectLayout::Size(*leftImg.Get()).x : 0.0f;
    // One round takes 0.05 + 0.1 + 0.05 = 0.2 s. With widths of 300 on the right and 200 on the
    // left the pointer runs to 300, then to -200, then back to 0. The long middle leg gets twice
    // the time of the others.
    seq = engine::CreateSequence()
              .Append(engine::DOAnchorPosX(pointer, right, 0.05f).SetEase(engine::Ease::Linear))
              .Append(engine::DOAnchorPosX(pointer, -left, 0.1f).SetEase(engine::Ease::Linear))
              .Append(engine::DOAnchorPosX(pointer, 0.0f, 0.05f).SetEase(engine::Ease::Linear))
              .SetLoops(-1)
              .SetTarget(pointer);
}

void BattleGameView::OnPauseClick() {
    engine::Button* button = btnPause.Get();
    // The disabled button also serves as the lock: a second click within the half second before
    // settling would otherwise spend another battle.
    if (!button || !button->Interactable()) return;
    button->SetInteractable(false);
    seq.Kill();
    // The moment of the click has no influence on the result, which came with the row. With
    // neither row set this counts as a loss.
    const bool win = recordInfo ? recordInfo->backResult == 1 : netInfo && netInfo->result == 1;
    if (engine::Node* pointer = cursor.Get()) {
        const float right = rightImg.Get() ? engine::RectLayout::Size(*rightImg.Get()).x : 0.0f;
        const float left = leftImg.Get() ? engine::RectLayout::Size(*leftImg.Get()).x : 0.0f;
        engine::Random& random = GetEngine().GetRandom();
        // The pointer is placed to match the result: with a right width of 300 a win lands between
        // 0 and 300, and with a left width of 200 a loss lands between -200 and 0.
        pointer->Transform().anchoredPosition.x = win ? random.Range(0.0f, right) : -random.Range(0.0f, left);
    }
    // Settled even when the duel is closed meanwhile: the pointer has shown the outcome, so leaving now must not
    // keep the battle unspent.
    const engine::Handle<BattleGameView> self(this);
    // The context and both rows are captured by value, so entering another duel within the half
    // second does not change what gets settled. The lambda is mutable because SendResult passes
    // the rows on to be marked.
    Loom::QueueOnMainThread(
        [self, context = mContext, rob = netInfo, back = recordInfo, win]() mutable {
            // Runs before the view is looked up, so settling does not depend on the view still
            // existing.
            SendResult(rob, back, win);
            BattleGameView* view = self.Get();
            // Closes the duel only while the registered context is still the one this click
            // belonged to; a duel opened since then stays.
            if (view && UI::ContextManager::Instance().GetUIType(UI::UIType::BattleGameView) == context)
                // Closed beneath the result: the main screen resumes when the result is dismissed.
                view->UIPopSelf(false);
        },
        0.5f);
}

// Settles at most one of the two rows, with the fight back first, then shows the result dialog and
// reports the outcome to analytics.
void BattleGameView::SendResult(std::optional<BattleUserInfo>& rob, std::optional<HistoryUserInfo>& back, bool win) {
    BattleManager& battles = Battles();
    int amount = 0;
    if (back) {
        amount = back->backCredit;
        battles.RequestRevengePlayer(*back);
    } else if (rob) {
        amount = rob->credit;
        battles.RequestBattlePlayer(*rob);
    }
    // The amount is used for a win only; a loss shows the fixed zero text even though the row may
    // carry a credit.
    const std::string content = win ? "+" + VeskoTools::GetMoneyString(amount, true) : std::string("+0.00元");
    UI::DialogContext::PushDialog("", content, {}, {}, false, win ? &UI::UIType::BattleWinView : &UI::UIType::BattleFailedView);
    // Sends the closing status, 1 for a win and 0 for a loss, under the name for a rob or a fight
    // back.
    battles.SendBattleStatus(back.has_value(), win ? 1 : 0);
}

// ---- The history -----------------------------------------------------------------------------------------------

void BattleHistoryView::OnInit() { BaseView::OnInit(); }

void BattleHistoryView::OnEnter(ContextPtr context) {
    SetActive(true);
    BaseView::OnEnter(context);
    // Added before the request, and only for the time the screen is open.
    history_ = UI::Message::AddListener(OPERATION::BATTLE_HISTORY, {this, &BattleHistoryView::OnHistory});
    Battles().RequestHistory(false);
}

void BattleHistoryView::OnExit(ContextPtr context) {
    // If the reply comes after closing, the manager still stores it, but this view does not
    // redraw.
    history_.Release();
    BaseView::OnExit(context);
    SetActive(false);
}

void BattleHistoryView::OnHistory(const std::any& payload) {
    history_.Release();
    // The payload serves only as a check of its type; the rows come from the manager's sorted
    // copy. The manager's listener therefore has to run before this one, which holds when Init was
    // called before the screen opened.
    if (std::any_cast<HistoryInfos>(&payload)) Refresh();
}

void BattleHistoryView::Refresh() {
    const auto& history = Battles().battleHistorys;
    if (!history) return;
    // The count comes from the reply's own total, not from the number of rows in the list.
    UI::SetLabelText(historyTxt, LangProxy::Instance().getText("LB_BATTLE_SUCCESS_CNT", {{"cnt1", std::to_string(history->totalBattle)}}));
    FillPool(battleItemList, listItemTemplate, recordList, history->list);
}

// ---- Registration ----------------------------------------------------------------------------------------------

void RegisterBattleScreenComponents() {
    // The initialiser of a static local runs once, so further calls to this function register
    // nothing again.
    static const bool registered = [] {
        UI::RegisterUIComponents();  // the views' bases first
        // The quoted names are separate from the members: renaming a member leaves its registered
        // name as it was, and a new field stays unregistered until it is added here.
        engine::RegisterComponent<BattleItem>("BattleItem")
            .Field("txtMoney", &BattleItem::txtMoney)
            .Field("txtName", &BattleItem::txtName)
            .Field("txtBtnBattle", &BattleItem::txtBtnBattle)
            .Field("btnBattle", &BattleItem::btnBattle);
        engine::RegisterComponent<RevengeItem>("RevengeItem")
            .Field("txtMoney", &RevengeItem::txtMoney)
            .Field("txtName", &RevengeItem::txtName)
            .Field("txtTime", &RevengeItem::txtTime)
            .Field("txtBtnBattle", &RevengeItem::txtBtnBattle)
            .Field("btnBattle", &RevengeItem::btnBattle);
        engine::RegisterComponent<HistoryItem>("HistoryItem")
            .Field("txtMoney", &HistoryItem::txtMoney)
            .Field("txtName", &HistoryItem::txtName)
            .Field("txtTime", &HistoryItem::txtTime);
        engine::RegisterComponent<BattleMainView>("BattleMainView")
            .Base<UI::BaseView>()
            .Field("listItemTemplate", &BattleMainView::listItemTemplate)
            .Field("recordItemTemplate", &BattleMainView::recordItemTemplate)
            .Field("battleGroup", &BattleMainView::battleGroup)
            .Field("historyGroup", &BattleMainView::historyGroup)
            .Field("btnAddCntTitle", &BattleMainView::btnAddCntTitle)
            .Field("btnChange", &BattleMainView::btnChange)
            .Field("btnAddCnt", &BattleMainView::btnAddCnt)
            .Field("btnHistory", &BattleMainView::btnHistory)
            .Field("tgBattle", &BattleMainView::tgBattle)
            .Field("tgRevenge", &BattleMainView::tgRevenge)
            .Field("battleList", &BattleMainView::battleList)
            .Field("recordList", &BattleMainView::recordList)
            .Field("battleCnt", &BattleMainView::battleCnt)
            .Field("historyTxt", &BattleMainView::historyTxt)
            .Field("addTimeTxt", &BattleMainView::addTimeTxt);
        engine::RegisterComponent<BattleGameView>("BattleGameView")
            .Base<UI::BaseView>()
            .Field("nameLeft", &BattleGameView::nameLeft)
            .Field("nameRight", &BattleGameView::nameRight)
            .Field("btnPause", &BattleGameView::btnPause)
            .Field("leftImg", &BattleGameView::leftImg)
            .Field("rightImg", &BattleGameView::rightImg)
            .Field("cursor", &BattleGameView::cursor);
        engine::RegisterComponent<BattleHistoryView>("BattleHistoryView")
            .Base<UI::BaseView>()
            .Field("historyTxt", &BattleHistoryView::historyTxt)
            .Field("listItemTemplate", &BattleHistoryView::listItemTemplate)
            .Field("recordList", &BattleHistoryView::recordList);
        return true;
    }();
    (void)registered;
}
