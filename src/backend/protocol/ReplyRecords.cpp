/*
 * Converts the backend's reply records to and from JSON. Each from_json chains a temporary Reader
 * over the member names, and each to_json builds an object with the same names, so a renamed
 * member must change in both. Records that hold a list go through the vector overload of Read on
 * the way in and through ToArray on the way out, which call the row type's own pair of functions.
 */
#include "backend/protocol/ReplyRecords.h"

namespace ThirdInnerSdk {
namespace {

// Starts from an explicit array so that an empty vector is written as [] and not as null, which is
// what a default JSON value would give.
template <class T>
nlohmann::json ToArray(const std::vector<T>& items) {
    nlohmann::json array = nlohmann::json::array();
    for (const T& item : items) {
        nlohmann::json element;
        to_json(element, item);
        array.push_back(std::move(element));
    }
    return array;
}

}  // namespace

using record_json::Reader;

// A missing or null member leaves the field as the caller passed it, so defaults hold only for a
// freshly constructed record. If a member throws, the fields before it in the chain are already
// overwritten; ParseRecord discards such a record.
void from_json(const nlohmann::json& j, UserAccountSettings& r) {
    Reader{j}("id", r.id)("token", r.token)("newUser", r.newUser)("total", r.total)("videoMax", r.videoMax)(
        "wheelMax", r.wheelMax)("videoCount", r.videoCount)("wheelCount", r.wheelCount)("bonusCount", r.bonusCount)(
        "bonusMax", r.bonusMax)("status", r.status)("text", r.text)("redraw", r.redraw);
}
void to_json(nlohmann::json& j, const UserAccountSettings& r) {
    // A list made up only of name and value pairs becomes a JSON object. nlohmann::json sorts its
    // keys, so the order here does not set the order in the text.
    j = {{"id", r.id},
         {"token", r.token},
         {"newUser", r.newUser},
         {"total", r.total},
         {"videoMax", r.videoMax},
         {"wheelMax", r.wheelMax},
         {"videoCount", r.videoCount},
         {"wheelCount", r.wheelCount},
         {"bonusCount", r.bonusCount},
         {"bonusMax", r.bonusMax},
         {"status", r.status},
         {"text", r.text},
         {"redraw", r.redraw}};
}

void from_json(const nlohmann::json& j, BaseResponseInfo& r) {
    Reader{j}("total", r.total)("credit", r.credit)("status", r.status)("text", r.text);
}
void to_json(nlohmann::json& j, const BaseResponseInfo& r) {
    j = {{"total", r.total}, {"credit", r.credit}, {"status", r.status}, {"text", r.text}};
}

void from_json(const nlohmann::json& j, RedrawHistoryData& r) { Reader{j}("redrawM", r.redrawM)("bonusT", r.bonusT); }
void to_json(nlohmann::json& j, const RedrawHistoryData& r) { j = {{"redrawM", r.redrawM}, {"bonusT", r.bonusT}}; }

// Absent texts are no error: {"status":11,"credit":250} gives status 11, a loss of 2.50 yuan and
// an empty name.
void from_json(const nlohmann::json& j, BattleHeart& r) {
    Reader{j}("status", r.status)("text", r.text)("name", r.name)("credit", r.credit);
}
void to_json(nlohmann::json& j, const BattleHeart& r) {
    j = {{"status", r.status}, {"text", r.text}, {"name", r.name}, {"credit", r.credit}};
}

void from_json(const nlohmann::json& j, BattleUserInfo& r) {
    Reader{j}("name", r.name)("total", r.total)("credit", r.credit)("result", r.result)("hasBattle", r.hasBattle);
}
void to_json(nlohmann::json& j, const BattleUserInfo& r) {
    j = {{"name", r.name}, {"total", r.total}, {"credit", r.credit}, {"result", r.result}, {"hasBattle", r.hasBattle}};
}

// One bad row fails the whole group, with a nested error such as "member 'list': member 'credit':
// expected an integer". A null row becomes a default BattleUserInfo, so the later rows keep their
// positions.
void from_json(const nlohmann::json& j, BattleInfos& r) {
    Reader{j}("id", r.id)("sig", r.sig)("dayCount", r.dayCount)("videoCount", r.videoCount)("list", r.list);
}
void to_json(nlohmann::json& j, const BattleInfos& r) {
    j = {{"id", r.id}, {"sig", r.sig}, {"dayCount", r.dayCount}, {"videoCount", r.videoCount}, {"list", ToArray(r.list)}};
}

// `time` needs the int64_t overload: a millisecond time such as 1700000000000 is far above the
// int32_t maximum of 2147483647 and would throw.
void from_json(const nlohmann::json& j, HistoryUserInfo& r) {
    Reader{j}("type", r.type)("credit", r.credit)("time", r.time)("name", r.name)("backResult", r.backResult)(
        "backCredit", r.backCredit);
}
void to_json(nlohmann::json& j, const HistoryUserInfo& r) {
    j = {{"type", r.type}, {"credit", r.credit},         {"time", r.time},
         {"name", r.name}, {"backResult", r.backResult}, {"backCredit", r.backCredit}};
}

void from_json(const nlohmann::json& j, HistoryInfos& r) {
    Reader{j}("totalBattle", r.totalBattle)("totalRevenge", r.totalRevenge)("list", r.list);
}
void to_json(nlohmann::json& j, const HistoryInfos& r) {
    j = {{"totalBattle", r.totalBattle}, {"totalRevenge", r.totalRevenge}, {"list", ToArray(r.list)}};
}

void from_json(const nlohmann::json& j, BattleResult& r) {
    Reader{j}("status", r.status)("text", r.text)("total", r.total)("credit", r.credit);
}
void to_json(nlohmann::json& j, const BattleResult& r) {
    j = {{"status", r.status}, {"text", r.text}, {"total", r.total}, {"credit", r.credit}};
}

}  // namespace ThirdInnerSdk
