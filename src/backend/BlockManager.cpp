/*
 * Starts the player's account and turns backend replies into changes of one stored record. A
 * request method builds its record and hands it to SendHttpPost; for the four operations listened
 * to here, the answer arrives later over the bus in the matching handler. Init has to come first,
 * since it registers those listeners and loads the record. A failed request is broadcast without a
 * reply record, so the handler's any_cast gives null and the state is left alone.
 */
#include "backend/BlockManager.h"

#include "analytics/AnalyticsTool.h"
#include "backend/RedPacketEvents.h"
#include "backend/UserSetting.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "config/SystemPrefs.h"
#include "engine/core/Log.h"
#include "lang/PlayerTips.h"
#include "util/GameUtil.h"

#include <nlohmann/json.hpp>

#include <utility>

using namespace ThirdInnerSdk;

namespace {

constexpr float kReplyTipSeconds = 2.0f;

// A function-local static exists from its first use, so the hook can be installed before the
// manager itself is created.
std::function<void()>& BattleInit() {
    static std::function<void()> init;
    return init;
}

void TipIfAny(const std::string& text) {
    if (!text.empty()) PlayerTips::Push(text, kReplyTipSeconds);
}

}  // namespace

void BlockManager::SetBattleInit(std::function<void()> init) { BattleInit() = std::move(init); }

void BlockManager::Init(bool enable) {
    isEnable = enable;
    // The rest must not run twice: a second pass would read the stored record over the one in
    // memory.
    if (isInited) return;
    if (VeskoHttp* http = VeskoHttp::GetSingleton()) http->Init();
    startUser_ = UI::Message::AddListener(OPERATION::START_USER_ACCOUNT, {this, &BlockManager::OnStartUser});
    queryReward_ = UI::Message::AddListener(OPERATION::QUERY_REWARD, {this, &BlockManager::OnQueryReward});
    performRedraw_ = UI::Message::AddListener(OPERATION::PERFORM_REDRAW, {this, &BlockManager::OnPerformRedraw});
    performReward_ = UI::Message::AddListener(OPERATION::PERFORM_REWARD, {this, &BlockManager::OnPerformReward});
    _userData = VeskoUserData::ReadData();
    // Set before the battle start, so an Init called from inside that hook returns at the check
    // above.
    isInited = true;
    if (BattleInit()) BattleInit()();
}

void BlockManager::Login() {
    // The flag is set by a good reply, not by sending, so a start that failed can be tried again.
    if (isLogin) return;
    SendHttpPost(OPERATION::START_USER_ACCOUNT, CreatePostUser());
}

void BlockManager::QueryReward() { SendHttpPost(OPERATION::QUERY_REWARD, CreatePostReward()); }

void BlockManager::PerformReward() {
    VeskoUserData& data = UserData();
    // The credit is saved before the request leaves: with 500 in totalCash and a packet of 30, the
    // record holds 530 while the reply is pending.
    data.totalCash += data.curRewardCash;
    data.SaveData();
    SendHttpPost(OPERATION::PERFORM_REWARD, CreatePostReward());
}

void BlockManager::PerformRedraw(const std::string& payNumber, const std::string& phoneNumber,
                                 const std::string& name) {
    RedPacketEvents::SendRedRedrawSendEvent("ClickRedraw");
    VeskoUserData& data = UserData();
    data.alipay = payNumber;
    data.phoneNumber = phoneNumber;
    data.name = name;
    data.SaveData();
    SendHttpPost(OPERATION::PERFORM_REDRAW, CreateRewardInfo(payNumber, phoneNumber, name));
}

void BlockManager::RedrawHistory() { SendHttpPost(OPERATION::REDRAW_HISTORY, CreatePostReward()); }

// Makes a record on demand. The reward and withdrawal handlers test _userData instead, so their
// replies never create one.
VeskoUserData& BlockManager::UserData() {
    if (!_userData) _userData.emplace();
    return *_userData;
}

PostUserInfo BlockManager::CreatePostUser() {
    SystemPrefs& store = SystemPrefs::Instance();
    PostUserInfo user;
    bool stored = false;
    if (const std::string text = store.GetString(kDeviceKey); !text.empty()) {
        if (std::optional<PostUserInfo> record = ParseRecord<PostUserInfo>(text)) {
            user = *record;
            stored = true;
        } else {
            engine::Log::Error("BlockManager: the stored device record cannot be read; making a new one");
        }
    }
    // Reached with nothing stored or with unreadable text. The new record is stored at once, so
    // later starts send the same identifiers; the uuid stands in for a missing advertising id.
    if (!stored) {
        const std::string uuid = GameUtil::GetUUID();
        const std::string advertisingId = GameUtil::GetAdvertisingId();
        user.advertisingId = advertisingId.empty() ? uuid : advertisingId;
        user.location = "CN";
        user.uuid = uuid;
        user.macAddress = GameUtil::GetMacAddress();
        store.SetString(kDeviceKey, WriteRecord(user));
        store.Flush();
    }
    if (user.advertisingId.empty()) AnalyticsTool::inst().EventBuild("RED_ADID_ISNULL");
    // Set after the store step, so an old stored record still goes out with the running
    // application's version.
    user.product = 1;
    user.version = ApplicationVersion();
    return user;
}

PostRewardInfo BlockManager::CreatePostReward() { return PostRewardInfo{ApplicationVersion(), "zh"}; }

PostRedrawInfo BlockManager::CreateRewardInfo(const std::string& payNumber, const std::string& phoneNumber,
                                              const std::string& name) {
    return PostRedrawInfo{ApplicationVersion(), payNumber, phoneNumber, name};
}

void BlockManager::OnStartUser(const std::any& payload) {
    const auto* account = std::any_cast<UserAccountSettings>(&payload);
    if (!account) return;  // a failed start
    UserData().SetAccount(*account);
    UserSetting::SetToken(account->token);
    // Balances count hundredths: a total of 1234 is reported as 12.34.
    RedPacketEvents::SendRedInitEvent(static_cast<float>(account->total) / 100.0f);
    isLogin = true;
}

void BlockManager::OnQueryReward(const std::any& payload) {
    const auto* reply = std::any_cast<BaseResponseInfo>(&payload);
    if (!reply || !_userData) return;
    _userData->hasUnopenReward = false;  // before the save, so the opened packet stays opened after a restart
    _userData->SetRewardRes(*reply);
    TipIfAny(reply->text);
}

void BlockManager::OnPerformReward(const std::any& payload) {
    const auto* reply = std::any_cast<BaseResponseInfo>(&payload);
    if (!reply || !_userData) return;
    // The reply is applied first, so the packet count and the event below work on the updated
    // record.
    _userData->SetRewardRes(*reply);
    _userData->AddRedPkgCnt();
    TipIfAny(reply->text);
    RedPacketEvents::SendRedSaveFinishEvent(static_cast<float>(_userData->curRewardCash) / 100.0f, "OPEN_RED",
                                            "success");
}

void BlockManager::OnPerformRedraw(const std::any& payload) {
    const auto* reply = std::any_cast<BaseResponseInfo>(&payload);
    if (!reply || !_userData) return;
    _userData->SetRewardRes(*reply);
    TipIfAny(reply->text);
}
