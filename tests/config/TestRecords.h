#pragma once
// Records for the JSON and store tests, declared the way the game's records are.

#include "config/JsonRecord.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace config_test {

// The player record's shape, fields in its declaration order.
struct LaunchRecord {
    int32_t version = 0;
    int32_t startAppCnt = 0;
    int64_t lastLoginTime = 0;
    bool hasFreeRedPack = true;
    bool hasFinishTutorial = false;
    bool hasFinishMerge11 = false;
    std::map<int32_t, int32_t> itemLists;
    bool hasUseItemHint = true;
    int32_t bestScore = 0;
    int32_t score = 0;
    std::vector<int32_t> progress;
};
JSON_RECORD(LaunchRecord, version, startAppCnt, lastLoginTime, hasFreeRedPack, hasFinishTutorial, hasFinishMerge11,
            itemLists, hasUseItemHint, bestScore, score, progress)

enum class Kind : int32_t { Plain = 0, Gold = 3 };

struct Inner {
    int32_t n = 0;
    std::optional<std::string> label;
    friend bool operator==(const Inner&, const Inner&) = default;
};
JSON_RECORD(Inner, n, label)

// A second record that reads the same texts as Inner, for cache collisions between types.
struct OtherInner {
    int32_t n = -1;
};
JSON_RECORD(OtherInner, n)

// Every kind of member the mapping knows.
struct Sample {
    int32_t count = 7;
    uint32_t big = 0;
    int64_t stamp = 0;
    bool flag = true;
    float ratio = 0.1f;
    double exact = 0.25;
    std::string text;
    std::optional<std::string> name;
    Kind kind = Kind::Gold;
    std::map<int32_t, int32_t> items;
    std::map<Kind, std::string> byKind;
    std::map<std::string, int32_t> byName;
    std::vector<int32_t> list;
    std::vector<Inner> inners;
    std::shared_ptr<Inner> inner;
    nlohmann::json extra;
};
JSON_RECORD(Sample, count, big, stamp, flag, ratio, exact, text, name, kind, items, byKind, byName, list, inners, inner,
            extra)

// A record mapped by nlohmann functions of its own, strict about types (as other subsystems' records may be).
struct StrictRecord {
    std::string sig;
    int32_t count = 0;
};
inline void to_json(nlohmann::json& j, const StrictRecord& r) { j = {{"sig", r.sig}, {"count", r.count}}; }
inline void from_json(const nlohmann::json& j, StrictRecord& r) {
    if (!j.at("count").is_number_integer()) throw std::runtime_error("count is not an integer");
    r.count = j.at("count").get<int32_t>();
    r.sig = j.value("sig", "");
}

struct Holder {
    std::shared_ptr<StrictRecord> lastNetInfo;
    int32_t left = -1;
};
JSON_RECORD(Holder, lastNetInfo, left)

}  // namespace config_test
