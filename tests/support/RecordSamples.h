#pragma once
// A sample of every wire record with each member away from its default, and of every operation's request,
// for round trips through the operation table: a member lost or renamed on the way shows as a difference.
// A new record type does not build into those tests until it has a sample here. Header-only; needs the
// protocol library.

#include "backend/protocol/OperationTable.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace testsupport {

template <class T>
T Sample() = delete;

template <>
inline ThirdInnerSdk::BasePostInfo Sample() {
    return {103};
}
template <>
inline ThirdInnerSdk::PostUserInfo Sample() {
    return {"CN", "02:00:00:00:00:01", "sample-device", "sample-ad-id", 1, 103};
}
template <>
inline ThirdInnerSdk::PostRewardInfo Sample() {
    return {103, "zh"};
}
template <>
inline ThirdInnerSdk::PostRedrawInfo Sample() {
    return {103, "pay@example.com", "13900000000", "张三"};
}
template <>
inline ThirdInnerSdk::PostBattleHistory Sample() {
    return {1, 103};
}
template <>
inline ThirdInnerSdk::PostBattleStart Sample() {
    return {2, 9007199254740993, 250, "阿明", 103};
}
template <>
inline ThirdInnerSdk::UserAccountSettings Sample() {
    return {7, "token-7", true, 3000, 3, 200, 1, 2, 4, 9, 1, "审核中", 10000};
}
template <>
inline ThirdInnerSdk::BaseResponseInfo Sample() {
    return {1250, 150, 1, "到账"};
}
template <>
inline ThirdInnerSdk::RedrawHistoryData Sample() {
    return {"W0001", 1700000000123};
}
template <>
inline std::vector<ThirdInnerSdk::RedrawHistoryData> Sample() {
    return {Sample<ThirdInnerSdk::RedrawHistoryData>(), {"W0002", 1700000000456}};
}
template <>
inline ThirdInnerSdk::BattleHeart Sample() {
    return {11, "被抢了", "小红", 40};
}
template <>
inline ThirdInnerSdk::BattleUserInfo Sample() {
    return {"小红", 800, 60, 1, true};
}
template <>
inline ThirdInnerSdk::BattleInfos Sample() {
    return {"玩家0007", 9007199254740993, 5, 3, {Sample<ThirdInnerSdk::BattleUserInfo>(), {"阿明", 900, 70, 1, true}}};
}
template <>
inline ThirdInnerSdk::HistoryUserInfo Sample() {
    return {2, 60, 1700000000789, "阿明", 1, 30};
}
template <>
inline ThirdInnerSdk::HistoryInfos Sample() {
    return {4, 2, {Sample<ThirdInnerSdk::HistoryUserInfo>()}};
}
template <>
inline ThirdInnerSdk::BattleResult Sample() {
    return {1, "抢到了", 1310, 60};
}

// The request an operation sends: its record's sample, with what the operation itself fixes (the type that
// tells the two battle lists apart).
template <ThirdInnerSdk::OPERATION Op>
ThirdInnerSdk::RequestOf<Op> SampleRequest() {
    ThirdInnerSdk::RequestOf<Op> request = Sample<ThirdInnerSdk::RequestOf<Op>>();
    if constexpr (Op == ThirdInnerSdk::OPERATION::REVENGE_INFOS) request.type = 1;
    if constexpr (Op == ThirdInnerSdk::OPERATION::BATTLE_HISTORY) request.type = 0;
    return request;
}

// A record (or an array of them) as JSON.
template <class T>
nlohmann::json ToJson(const T& record) {
    return nlohmann::json(record);
}

}  // namespace testsupport
