#include "backend/VeskoHandler.h"

#include "analytics/AnalyticsTool.h"
#include "backend/SecretMask.h"
#include "backend/protocol/RecordJson.h"
#include "backend/protocol/ReplyRecords.h"
#include "engine/core/Log.h"
#include "bus/Message.h"
#include "util/GameUtil.h"

#include <any>
#include <vector>

namespace ThirdInnerSdk {
namespace {

template <class T>
std::optional<T> Parse(OPERATION op, const std::string& data) {
    std::string error;
    std::optional<T> record = ParseRecord<T>(data, &error);
    if (!record) engine::Log::Error(GameUtil::Format("Http 回复数据无法解析: {0} {1}", OperationName(op), error));
    return record;
}

template <class T>
void ParseAndSend(OPERATION op, const std::string& data) {
    if (std::optional<T> record = Parse<T>(op, data)) UI::Message::Send(op, std::any(std::move(*record)));
}

void OnStartUser(const std::string& data) {
    constexpr OPERATION op = OPERATION::START_USER_ACCOUNT;
    std::optional<UserAccountSettings> account = Parse<UserAccountSettings>(op, data);
    if (!account) return;
    if (account->token.empty())
        AnalyticsTool::inst().EventBuild("RED_START_USER_TOKEN_ISNULL", {"data", MaskSecrets(op, data)});
    UI::Message::Send(op, std::any(std::move(*account)));
}

template <OPERATION Op>
void OnHistory(const std::string& data) {
    ParseAndSend<HistoryInfos>(Op, VeskoHandler::RepairHistoryText(data));
}

}  // namespace

std::string VeskoHandler::RepairHistoryText(std::string text) {
    constexpr std::string_view kBroken = ":}";
    constexpr std::string_view kRepaired = ":[]}";
    for (std::size_t at = text.find(kBroken); at != std::string::npos; at = text.find(kBroken, at + kRepaired.size()))
        text.replace(at, kBroken.size(), kRepaired);
    return text;
}

bool VeskoHandler::IsHistory(OPERATION op) { return op == OPERATION::REVENGE_INFOS || op == OPERATION::BATTLE_HISTORY; }

void VeskoHandler::RegisterMsg(ReplyHandlerTable& table) {
    table[OPERATION::START_USER_ACCOUNT] = &OnStartUser;
    table[OPERATION::QUERY_REWARD] = [](const std::string& data) {
        ParseAndSend<BaseResponseInfo>(OPERATION::QUERY_REWARD, data);
    };
    table[OPERATION::PERFORM_REWARD] = [](const std::string& data) {
        ParseAndSend<BaseResponseInfo>(OPERATION::PERFORM_REWARD, data);
    };
    table[OPERATION::PERFORM_REDRAW] = [](const std::string& data) {
        ParseAndSend<BaseResponseInfo>(OPERATION::PERFORM_REDRAW, data);
    };
    table[OPERATION::REDRAW_HISTORY] = [](const std::string& data) {
        ParseAndSend<std::vector<RedrawHistoryData>>(OPERATION::REDRAW_HISTORY, data);
    };
    table[OPERATION::BATTLE_HEART] = [](const std::string& data) {
        ParseAndSend<BattleHeart>(OPERATION::BATTLE_HEART, data);
    };
    table[OPERATION::BATTLE_INFOS] = [](const std::string& data) {
        ParseAndSend<BattleInfos>(OPERATION::BATTLE_INFOS, data);
    };
    table[OPERATION::REVENGE_INFOS] = &OnHistory<OPERATION::REVENGE_INFOS>;
    table[OPERATION::BATTLE_HISTORY] = &OnHistory<OPERATION::BATTLE_HISTORY>;
    table[OPERATION::BATTLE_START] = [](const std::string& data) {
        ParseAndSend<BattleResult>(OPERATION::BATTLE_START, data);
    };
}

}  // namespace ThirdInnerSdk
