/*
 * Turns the data text of a success reply into a typed record and broadcasts it. RegisterMsg walks
 * the operation table and stores one OnReply instance per row, so the operation fixes the record
 * type at compile time. A new row gets its handler without a change here.
 */
#include "backend/VeskoHandler.h"

#include "analytics/AnalyticsTool.h"
#include "backend/SecretMask.h"
#include "backend/protocol/OperationTable.h"
#include "backend/protocol/RecordJson.h"
#include "engine/core/Log.h"
#include "bus/Message.h"
#include "util/GameUtil.h"

#include <any>
#include <type_traits>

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

// A history reply (its record is HistoryInfos) may end a member without a value; see RepairHistoryText.
template <class Row>
constexpr bool kRepairsHistory = std::is_same_v<typename Row::Reply, HistoryInfos>;

// The handler of every row: its reply record parsed and broadcast under the operation.
template <OPERATION Op>
void OnReply(const std::string& data) {
    if constexpr (kRepairsHistory<OperationRow<Op>>)
        ParseAndSend<ReplyOf<Op>>(Op, VeskoHandler::RepairHistoryText(data));
    else
        ParseAndSend<ReplyOf<Op>>(Op, data);
}

// The account start also reports a reply that brings no token.
template <>
void OnReply<OPERATION::START_USER_ACCOUNT>(const std::string& data) {
    constexpr OPERATION op = OPERATION::START_USER_ACCOUNT;
    std::optional<UserAccountSettings> account = Parse<UserAccountSettings>(op, data);
    if (!account) return;
    if (account->token.empty())
        AnalyticsTool::inst().EventBuild("RED_START_USER_TOKEN_ISNULL", {"data", MaskSecrets(op, data)});
    // Sent even when the token is empty; the event above only reports it.
    UI::Message::Send(op, std::any(std::move(*account)));
}

}  // namespace

std::string VeskoHandler::RepairHistoryText(std::string text) {
    constexpr std::string_view kBroken = ":}";
    constexpr std::string_view kRepaired = ":[]}";
    // The search goes on behind the inserted text: {"list":} becomes {"list":[]}. The result holds
    // no ":}", so repairing a text twice changes nothing more.
    for (std::size_t at = text.find(kBroken); at != std::string::npos; at = text.find(kBroken, at + kRepaired.size()))
        text.replace(at, kBroken.size(), kRepaired);
    return text;
}

bool VeskoHandler::IsHistory(OPERATION op) {
    bool history = false;
    // VisitOperation turns the runtime value into a row type, on which the compile-time test can
    // be read. An operation it does not visit leaves the answer false.
    VisitOperation(op, [&](auto row) { history = kRepairsHistory<decltype(row)>; });
    return history;
}

void VeskoHandler::RegisterMsg(ReplyHandlerTable& table) {
    ForEachOperation([&](auto row) { table[decltype(row)::op] = &OnReply<decltype(row)::op>; });
}

}  // namespace ThirdInnerSdk
