#pragma once
// BattleManager: the battle mode's state and requests. It keeps the counters (BattleInfo), the held opponent
// group, the two histories and the heartbeat that asks the backend whether someone robbed the player (and shows
// the robbed notice). The battle screens read its data and call its requests; the outcome of every battle is the
// one the backend put into the row, and the client only settles it.
//
//   BattleManager* battles = BattleManager::GetSingleton();
//   battles->RequestBattleInfos();                       // reply on the bus under BATTLE_INFOS
//   if (battles->HasBattleCnt(true)) BattleGameContext::Push(row);
//   battles->RequestBattlePlayer(row);                   // after the duel
//
// Reached through GetSingleton() (made on first use, kept across scene loads). Main thread only.

#include "backend/protocol/ReplyRecords.h"
#include "battle/BattleInfo.h"
#include "bus/Subscription.h"
#include "util/ComponentSingleton.h"

#include <any>
#include <cstdint>
#include <optional>
#include <string>

class BattleManager : public ComponentSingleton<BattleManager> {
public:
    // Saves the counters when the manager goes (the game quits).
    void OnDestroy() override;

    // Interval before the next heartbeat, in seconds; 600 until the first one is sent.
    int heartTimeDt = 600;
    // Heartbeats are running.
    bool startHeartTimeCount = false;
    // Real time (seconds since the engine started) of the last heartbeat sent.
    double lastHeartSendTime = 0.0;
    // The last loaded history of the player's own battles (oldest first), and of those who robbed the player.
    std::optional<ThirdInnerSdk::HistoryInfos> battleHistorys;
    std::optional<ThirdInnerSdk::HistoryInfos> revengeHistorys;

    // The counters; a record with unknown counters (-1) is made when there is none.
    BattleInfo& UserData();

    // Listens to the battle replies and TOMORROW_COMMING and reads the stored counters (the account's start).
    void Init();
    bool IsInited() const { return inited_; }

    // Starts the heartbeats and sends one now (entering home after launch).
    void StartHeart();
    // How many times the heartbeats were asked to start.
    int StartHeartCount() const { return startHeartCount_; }
    // How many heartbeats went out in this run.
    int HeartSentCount() const { return heartSentCount_; }
    // One heartbeat, unless there is no access token yet (the next frame tries again).
    void SendHeartMsg();

    // BATTLE_INFOS: the opponent group.
    void RequestBattleInfos();
    // Forgets the held group, then asks for one: the reply replaces the rows.
    void RequestNewGroup();
    // REVENGE_INFOS (type 1) when `isRevenge`, else BATTLE_HISTORY (type 0).
    void RequestHistory(bool isRevenge);

    // A battle is left; otherwise, with `hasTips`, the toast "抢夺次数已用尽".
    bool HasBattleCnt(bool hasTips);
    // Spends a battle; saves; BATTLE_REFRESH_UI.
    void ReduceBattleCnt();
    // Turns one extra allowance into a battle (after a rewarded video); nothing when none is left.
    void AddBattleCnt();
    // The video cool-down: "mm:ss" still to wait, or the empty text when another extra battle may be had.
    std::string GetAddCntLeftTime();
    bool CanAddCnt();

    // Settles a rob after the duel: marks the row fought (here and in the held group), moves the balance and
    // sends BATTLE_START when the rob succeeds (a failed rob sends nothing), spends a battle.
    void RequestBattlePlayer(ThirdInnerSdk::BattleUserInfo& row);
    // Settles a fight back: moves the balance when it succeeds, marks the entry fought back (type 2, here and
    // in the held revenge list), sends BATTLE_START with the credit won (0 on a loss), spends a battle.
    void RequestRevengePlayer(ThirdInnerSdk::HistoryUserInfo& entry);

    // The signature a battle is reported with: the held group's, or 0 when none is held (a fight back after a
    // day change; the backend does not check a fight back's signature).
    int64_t BattleSig();
    // The player's own battle name for the duel: the held group's `id`, or the localised "LB_BATTLE_SELF".
    std::string PlayerBattleName();

    // Moves the shown balance by `delta`; sets it to `credit` (the account record in memory and the
    // red-packet button's text).
    void ChangeUserCredit(int delta);
    void UpdateUserCredit(int credit);

    // Analytics: "BATTLE_NORMAL_*" / "BATTLE_REVENGE_*" (status -1 START, 0 LOSS, 1 WIN), the screens' openings.
    void SendBattleStatus(bool isRevenge, int status);
    void SendOpenBattleMain();
    void SendOpenBattleGame();
    void SendOpenBattleNotify();

    // The bus listeners (public so tests can feed them replies directly).
    void onRevengeInfo(const std::any& payload);
    void onBattleHistory(const std::any& payload);
    void onBattleInfos(const std::any& payload);
    void onBattleHeart(const std::any& payload);
    void onTomorrowComming(const std::any& payload);

    void Update() override;

private:
    std::optional<BattleInfo> _userData;
    bool inited_ = false;
    int startHeartCount_ = 0;
    int heartSentCount_ = 0;
    bool heartWaitsForToken_ = false;

    UI::Subscription revengeInfos_;
    UI::Subscription battleHistory_;
    UI::Subscription battleInfos_;
    UI::Subscription battleStart_;
    UI::Subscription battleHeart_;
    UI::Subscription tomorrow_;
};
