/*
 * Converts the game's request records to and from JSON, so the writing and the reading side share
 * one set of member names. Each pair of functions must name the same members: a name changed in
 * one alone is skipped on reading, and the field silently keeps its default.
 */
#include "backend/protocol/RequestRecords.h"

namespace ThirdInnerSdk {

using record_json::Reader;

void from_json(const nlohmann::json& j, BasePostInfo& r) { Reader{j}("version", r.version); }
void to_json(nlohmann::json& j, const BasePostInfo& r) { j = {{"version", r.version}}; }

// No member is required here: an empty object gives an empty uuid and version 0 without an error,
// so a caller that needs them has to check.
void from_json(const nlohmann::json& j, PostUserInfo& r) {
    Reader{j}("location", r.location)("macAddress", r.macAddress)("uuid", r.uuid)("advertisingId", r.advertisingId)(
        "product", r.product)("version", r.version);
}
void to_json(nlohmann::json& j, const PostUserInfo& r) {
    j = {{"location", r.location}, {"macAddress", r.macAddress}, {"uuid", r.uuid},
         {"advertisingId", r.advertisingId}, {"product", r.product}, {"version", r.version}};
}

void from_json(const nlohmann::json& j, PostRewardInfo& r) { Reader{j}("version", r.version)("lang", r.lang); }
void to_json(nlohmann::json& j, const PostRewardInfo& r) { j = {{"version", r.version}, {"lang", r.lang}}; }

// A type error names the member but not its value, so these personal texts stay out of the error
// message.
void from_json(const nlohmann::json& j, PostRedrawInfo& r) {
    Reader{j}("version", r.version)("payNumber", r.payNumber)("phoneNumber", r.phoneNumber)("name", r.name);
}
void to_json(nlohmann::json& j, const PostRedrawInfo& r) {
    j = {{"version", r.version}, {"payNumber", r.payNumber}, {"phoneNumber", r.phoneNumber}, {"name", r.name}};
}

void from_json(const nlohmann::json& j, PostBattleHistory& r) { Reader{j}("type", r.type)("version", r.version); }
void to_json(nlohmann::json& j, const PostBattleHistory& r) { j = {{"type", r.type}, {"version", r.version}}; }

// A missing `type` reads as 0, a fight. `sig` is 64 bits wide: 3000000000 fits it but would be out
// of range for `credit`.
void from_json(const nlohmann::json& j, PostBattleStart& r) {
    Reader{j}("type", r.type)("sig", r.sig)("credit", r.credit)("name", r.name)("version", r.version);
}
void to_json(nlohmann::json& j, const PostBattleStart& r) {
    j = {{"type", r.type}, {"sig", r.sig}, {"credit", r.credit}, {"name", r.name}, {"version", r.version}};
}

}  // namespace ThirdInnerSdk
