#pragma once
// BlockManager: the player's backend account. It starts the account with the device record, keeps the token,
// the balance and the current red packet (VeskoUserData), and sends the red-packet and withdrawal requests whose
// replies (on the message bus, under their operation) update that record. The remote configuration switches
// it on or off through Init on every download; the set-up runs once.
//
//   BlockManager::inst().Init(true);      // the remote configuration
//   BlockManager::inst().Login();         // the red-packet trigger
//   BlockManager::inst().UserData().GetTotalCashStr();
//
// Main thread only.

#include "backend/VeskoHttp.h"
#include "backend/VeskoUserData.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/RecordJson.h"
#include "backend/protocol/RequestRecords.h"
#include "bus/Subscription.h"
#include "util/Singleton.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

class BlockManager : public Singleton<BlockManager> {
public:
    static constexpr const char* kDeviceKey = "KEY_POSTUSERINFO";

    static BlockManager& inst() { return Instance(); }

    // The battle manager's start, run once the account is set up. The battle sits above the backend, so the
    // launch installs it.
    static void SetBattleInit(std::function<void()> init);

    // The backend client is enabled (set by every Init).
    bool isEnable = false;
    // The account start has succeeded in this run; never cleared.
    bool isLogin = false;
    // The one-time set-up has run.
    bool isInited = false;

    // Sets isEnable; the first call also sets up the transport and the listeners, loads the record and starts
    // the battle manager.
    void Init(bool enable);
    // Starts the account (START_USER_ACCOUNT) unless it has started in this run.
    void Login();
    // Asks for the amount of a red packet (QUERY_REWARD).
    void QueryReward();
    // Credits the current red packet at once and sends PERFORM_REWARD; the reply's balance then wins.
    void PerformReward();
    // Keeps the withdrawal account in the record and sends PERFORM_REDRAW.
    void PerformRedraw(const std::string& payNumber, const std::string& phoneNumber, const std::string& name);
    // Asks for the withdrawal history (REDRAW_HISTORY); the balance dialog takes the reply.
    void RedrawHistory();

    bool isWorking() const { return isEnable; }

    // The account record; an empty one is made when there is none.
    VeskoUserData& UserData();
    // The record, or null when there is none yet (nothing made).
    VeskoUserData* PeekUserData() { return _userData ? &*_userData : nullptr; }

    // The device record: the stored one, or a new one that is stored; product and version set on every call.
    ThirdInnerSdk::PostUserInfo CreatePostUser();
    ThirdInnerSdk::PostRewardInfo CreatePostReward();
    ThirdInnerSdk::PostRedrawInfo CreateRewardInfo(const std::string& payNumber, const std::string& phoneNumber,
                                                   const std::string& name);

    // Writes `record` as JSON and sends it under `op` when enabled; does nothing (no request, no broadcast)
    // when disabled.
    template <class T>
    void SendHttpPost(ThirdInnerSdk::OPERATION op, const T& record) {
        if (!isEnable) return;
        ThirdInnerSdk::VeskoHttp* http = ThirdInnerSdk::VeskoHttp::GetSingleton();
        if (!http) return;  // no engine, or the game is quitting
        http->SendPost(op, ThirdInnerSdk::WriteRecord(record));
    }

private:
    void OnStartUser(const std::any& payload);
    void OnQueryReward(const std::any& payload);
    void OnPerformReward(const std::any& payload);
    void OnPerformRedraw(const std::any& payload);

    std::optional<VeskoUserData> _userData;
    UI::Subscription startUser_;
    UI::Subscription queryReward_;
    UI::Subscription performRedraw_;
    UI::Subscription performReward_;
};
