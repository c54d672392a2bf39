/*
 * Carries the battle mode between the backend and the screens. Requests go out as HTTP posts under
 * an operation code, and the replies come back on the bus under the same code, where the listeners
 * added in Init store them for the screens to read. Settling a battle does not wait for a reply:
 * the balance, the held rows and the counters change at once. Update runs every frame, looks for a
 * change of day and keeps the heartbeat going.
 */
#include "battle/BattleManager.h"

#include "analytics/AnalyticsTool.h"
#include "backend/BlockManager.h"
#include "backend/UserSetting.h"
#include "backend/VeskoTools.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/RequestRecords.h"
#include "battle/BattleClock.h"
#include "battle/BattleContexts.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/NumberConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "lang/LangProxy.h"
#include "lang/PlayerTips.h"
#include "redpacket/SpriteManager.h"
#include "ui/DialogContext.h"
#include "ui/UIType.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace ThirdInnerSdk;

namespace {

constexpr const char* kNoBattleLeftTip = "抢夺次数已用尽";
constexpr float kTipSeconds = 2.0f;
constexpr const char* kNoticeTitle = "通知";
constexpr const char* kNoticeText = "LB_BATTLE_NOTIFY";
constexpr const char* kSelfName = "LB_BATTLE_SELF";

// Returns a copy, so a caller works on one consistent set of values; with no loaded config it gets
// the default-constructed one.
corvan::BattleConfig Settings() {
    if (std::shared_ptr<corvan::BattleConfig> config = corvan::BattleConfig::inst()) return *config;
    return corvan::BattleConfig{};
}

// Without an engine the time stays at 0.0, so differences between two readings are 0 too.
double RealNow() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->UnscaledTime() : 0.0;
}

// The sort is stable: entries with equal times keep the order the backend sent them in.
void SortOldestFirst(HistoryInfos& infos) {
    std::stable_sort(infos.list.begin(), infos.list.end(),
                     [](const HistoryUserInfo& a, const HistoryUserInfo& b) { return a.time < b.time; });
}

}  // namespace

BattleInfo& BattleManager::UserData() {
    if (!_userData) _userData.emplace();  // counters unknown (-1) until the first group reply
    return *_userData;
}

void BattleManager::Init() {
    // A second call would read the stored counters over the ones in memory.
    if (inited_) return;
    revengeInfos_ = UI::Message::AddListener(OPERATION::REVENGE_INFOS, {this, &BattleManager::onRevengeInfo});
    battleHistory_ = UI::Message::AddListener(OPERATION::BATTLE_HISTORY, {this, &BattleManager::onBattleHistory});
    battleInfos_ = UI::Message::AddListener(OPERATION::BATTLE_INFOS, {this, &BattleManager::onBattleInfos});
    // The reply to a settled battle changes nothing: the balance moved when the duel ended.
    battleStart_ = UI::Message::AddListener(OPERATION::BATTLE_START, UI::Message::Listener([](const std::any&) {}));
    battleHeart_ = UI::Message::AddListener(OPERATION::BATTLE_HEART, {this, &BattleManager::onBattleHeart});
    tomorrow_ = UI::Message::AddListener(UI::MsgType::TOMORROW_COMMING, {this, &BattleManager::onTomorrowComming});
    // Replaces a record that UserData() may have made before Init ran.
    _userData = BattleInfo::ReadData();
    inited_ = true;
}

void BattleManager::OnDestroy() {
    if (_userData) _userData->SaveData();
}

// ---- heartbeat ----

void BattleManager::StartHeart() {
    ++startHeartCount_;
    // Set before sending, so Update goes on trying even when this first attempt finds no token.
    startHeartTimeCount = true;
    SendHeartMsg();
}

void BattleManager::SendHeartMsg() {
    if (UserSetting::Token().empty()) {
        heartWaitsForToken_ = true;  // not logged in yet: the next frames try again
        return;
    }
    // Ends the retry on each frame; from here the interval alone decides when the next heartbeat
    // goes out.
    heartWaitsForToken_ = false;
    // Stamped at sending, not at the reply, so a lost reply does not hold up the next heartbeat.
    lastHeartSendTime = RealNow();
    BlockManager::inst().SendHttpPost(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    const corvan::BattleConfig settings = Settings();
    engine::Engine* engine = engine::Engine::Current();
    // A new interval is drawn after each send; with no engine there is no random source and the
    // shortest interval is used.
    heartTimeDt = engine ? engine->GetRandom().Range(settings.HEART_DT_MIN, settings.HEART_DT_MAX)
                         : settings.HEART_DT_MIN;
    ++heartSentCount_;
}

void BattleManager::Update() {
    // Stands before the heartbeat check, so a change of day is noticed even when heartbeats were
    // never started. The message resets the counters through onTomorrowComming and makes the main
    // screen ask for a new group.
    if (_userData && _userData->IsSavedOnOtherDay()) {
        _userData->SaveData();
        UI::Message::Send(UI::MsgType::TOMORROW_COMMING);
    }
    if (!startHeartTimeCount) return;
    // Sent at 100 s with an interval of 600, the next one goes out on the first frame at or after
    // 700 s.
    if (heartWaitsForToken_ || RealNow() - lastHeartSendTime >= heartTimeDt) SendHeartMsg();
}

void BattleManager::onBattleHeart(const std::any& payload) {
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // so such a reply is ignored. The other listeners here rely on the same behaviour.
    const auto* heart = std::any_cast<BattleHeart>(&payload);
    if (!heart || heart->status != BattleDefine::STATUS_DELETED) return;
    // The credit in the reply is the amount taken: 50 lowers the balance by 50.
    if (heart->credit != 0) ChangeUserCredit(-heart->credit);
    SendOpenBattleNotify();
    const std::string content = LangProxy::Instance().getText(
        kNoticeText, std::map<std::string, std::string>{{"name", heart->name},
                                                        {"value", VeskoTools::GetMoneyString(heart->credit, true)}});
    UI::DialogContext::PushDialog(kNoticeTitle, content, [] { BattleMainContext::Push(0); }, nullptr, false,
                                  &UI::UIType::BattleNotifyView);
}

void BattleManager::onTomorrowComming(const std::any&) { UserData().ResetData(true); }

// ---- requests ----

void BattleManager::RequestBattleInfos() {
    BlockManager::inst().SendHttpPost(OPERATION::BATTLE_INFOS, BasePostInfo{ApplicationVersion()});
}

void BattleManager::RequestNewGroup() {
    // Until the reply arrives, BattleSig() gives 0, PlayerBattleName() gives the localised name
    // and the main screen keeps its old rows.
    UserData().lastNetInfo.reset();
    RequestBattleInfos();
}

void BattleManager::RequestHistory(bool isRevenge) {
    if (isRevenge) {
        BlockManager::inst().SendHttpPost(OPERATION::REVENGE_INFOS, PostBattleHistory{1, ApplicationVersion()});
    } else {
        BlockManager::inst().SendHttpPost(OPERATION::BATTLE_HISTORY, PostBattleHistory{0, ApplicationVersion()});
    }
}

void BattleManager::onBattleInfos(const std::any& payload) {
    if (const auto* infos = std::any_cast<BattleInfos>(&payload)) UserData().SetInfo(*infos);
}

void BattleManager::onBattleHistory(const std::any& payload) {
    const auto* infos = std::any_cast<HistoryInfos>(&payload);
    if (!infos) return;
    // The payload is const, so the held copy is the one that gets sorted.
    battleHistorys = *infos;
    SortOldestFirst(*battleHistorys);
}

void BattleManager::onRevengeInfo(const std::any& payload) {
    const auto* infos = std::any_cast<HistoryInfos>(&payload);
    if (!infos) return;
    revengeHistorys = *infos;
    if (revengeHistorys->list.size() >= 2) SortOldestFirst(*revengeHistorys);
}

// ---- counters ----

bool BattleManager::HasBattleCnt(bool hasTips) {
    // Unknown counters (-1) count as no battle left.
    if (UserData().leftBattleCnt > 0) return true;
    if (hasTips) PlayerTips::Push(kNoBattleLeftTip, kTipSeconds);
    return false;
}

// Does not check the counter itself: the rows call HasBattleCnt before they open a duel. The
// record is saved before the screens are told, and they read the new value from it.
void BattleManager::ReduceBattleCnt() {
    BattleInfo& data = UserData();
    data.leftBattleCnt -= 1;
    data.SaveData();
    BattleInfo::NotifyUI();
}

// With 2 extras and 0 battles left, one call leaves 1 and 1. The time stamp starts the cool-down
// that GetAddCntLeftTime measures.
void BattleManager::AddBattleCnt() {
    BattleInfo& data = UserData();
    if (data.leftAddCnt <= 0) return;
    data.leftAddCnt -= 1;
    data.leftBattleCnt += 1;
    data.lastAddCntTime = BattleClock::UtcMilliseconds();
    data.SaveData();
    BattleInfo::NotifyUI();
}

// All terms are in milliseconds. With a cool-down of 300000 and 234500 passed since the last extra
// battle, 65500 remain, which is 65 whole seconds and gives "01:05". In the last second the text
// is "00:00", which is not empty, so CanAddCnt still refuses.
std::string BattleManager::GetAddCntLeftTime() {
    const int64_t remaining =
        UserData().lastAddCntTime + Settings().changeGroupTimeDt - BattleClock::UtcMilliseconds();
    if (remaining <= 0) return {};
    // As a clock time: whole seconds, minutes within the hour.
    const int64_t seconds = remaining / 1000;
    // Both numbers are below 60, so the text takes five characters and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>((seconds / 60) % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

bool BattleManager::CanAddCnt() { return GetAddCntLeftTime().empty(); }

// ---- settling ----

int64_t BattleManager::BattleSig() {
    const BattleInfo& data = UserData();
    return data.lastNetInfo ? data.lastNetInfo->sig : 0;
}

std::string BattleManager::PlayerBattleName() {
    const BattleInfo& data = UserData();
    if (data.lastNetInfo && !data.lastNetInfo->id.empty()) return data.lastNetInfo->id;
    return LangProxy::Instance().getText(kSelfName);
}

void BattleManager::RequestBattlePlayer(BattleUserInfo& row) {
    // Marks the caller's row; the loop below marks the held group, from which the main screen
    // refills its rows.
    row.hasBattle = true;
    BattleInfo& data = UserData();
    if (data.lastNetInfo) {
        // The screens may hand a copy of the row: the held group keeps the mark either way.
        for (BattleUserInfo& held : data.lastNetInfo->list)
            if (held.name == row.name) held.hasBattle = true;
    }
    // The result came with the row. A lost rob skips this block but still spends a battle below.
    if (row.result == 1) {
        ChangeUserCredit(row.credit);
        BlockManager::inst().SendHttpPost(OPERATION::BATTLE_START,
                                          PostBattleStart{0, BattleSig(), row.credit, row.name, ApplicationVersion()});
    }
    ReduceBattleCnt();
}

void BattleManager::RequestRevengePlayer(HistoryUserInfo& entry) {
    const bool won = entry.backResult == 1;
    if (won) ChangeUserCredit(entry.backCredit);
    if (revengeHistorys) {
        for (HistoryUserInfo& held : revengeHistorys->list) {
            // Name and time together identify the entry. Entries already fought back are passed
            // over and the loop stops at the first match, so of two identical entries each call
            // marks one.
            if (held.name == entry.name && held.time == entry.time && held.type != BattleDefine::TYPE_FIGHT_BACK) {
                held.type = BattleDefine::TYPE_FIGHT_BACK;
                break;
            }
        }
    }
    entry.type = BattleDefine::TYPE_FIGHT_BACK;
    // The leading 2 marks a fight back, where a rob sends 0. Unlike a rob, a loss is reported too,
    // with credit 0.
    BlockManager::inst().SendHttpPost(
        OPERATION::BATTLE_START,
        PostBattleStart{2, BattleSig(), won ? entry.backCredit : 0, entry.name, ApplicationVersion()});
    ReduceBattleCnt();
}

// Goes through UpdateUserCredit so that the record and the button's text change together.
void BattleManager::ChangeUserCredit(int delta) {
    UpdateUserCredit(BlockManager::inst().UserData().totalCash + delta);
}

void BattleManager::UpdateUserCredit(int credit) {
    VeskoUserData& account = BlockManager::inst().UserData();
    account.totalCash = credit;
    // Without a SpriteManager only the record changes.
    if (SpriteManager* trigger = SpriteManager::GetSingleton())
        trigger->OnRedPacketRefreshAmount(account.GetTotalCashStr());
}

// ---- analytics ----

void BattleManager::SendBattleStatus(bool isRevenge, int status) {
    // The event name is put together from two parts: a won fight back gives "BATTLE_REVENGE_WIN".
    std::string name = isRevenge ? "BATTLE_REVENGE_" : "BATTLE_NORMAL_";
    if (status == -1) name += "START";
    else if (status == 0) name += "LOSS";
    else if (status == 1) name += "WIN";
    AnalyticsTool::inst().EventBuild(name);
}

void BattleManager::SendOpenBattleMain() { AnalyticsTool::inst().EventBuild("OPEN_BATTLE_MAIN"); }
void BattleManager::SendOpenBattleGame() { AnalyticsTool::inst().EventBuild("OPEN_BATTLE_MAIN"); }
void BattleManager::SendOpenBattleNotify() { AnalyticsTool::inst().EventBuild("OPEN_BATTLE_NOTIFY"); }
