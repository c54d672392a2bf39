/*
 * Backs the record templates with a process-wide cache of parsed objects, text hashing, parsing
 * and the logging of bad input. A DeserializeObject call goes through CacheKey, Touch and Find,
 * and on a miss through Parse and then Remember. Text that fails is stamped but not remembered, so
 * asking for it again parses and logs again. The cache has no lock, while the collector of
 * wrong-type members is kept per thread.
 */
#include "config/JsonHelper.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace {

struct Cache {
    std::unordered_map<std::uint32_t, std::vector<JsonHelper::CacheEntry>> entries;
    std::unordered_map<std::uint32_t, DateTime> activeTime;
};

// Built on first use, so a caller running during static initialisation still finds it ready.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::uint32_t Fnv1a(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    // The unsigned char matters: a signed char above 127 would sign-extend and disturb the upper
    // bits of the hash. The multiplication wraps modulo 2^32.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

// The wall clock of the player's time zone, in the same ticks as DateTime.
DateTime LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC with daylight saving included, so UTC+2 gives 7200. If
    // the conversion fails the offset is 0 and the stamp is plain UTC.
    long offset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
    return DateTime::UtcNow().AddSeconds(offset);
}

const char* KindName(const nlohmann::ordered_json& json) {
    return json.type_name();  // "object", "array", "string", "number", "boolean", "null"
}

}  // namespace

const std::unordered_map<std::uint32_t, std::vector<JsonHelper::CacheEntry>>& JsonHelper::caches() {
    return TheCache().entries;
}

const std::unordered_map<std::uint32_t, DateTime>& JsonHelper::cachesActiveTime() { return TheCache().activeTime; }

std::uint32_t JsonHelper::HashText(std::string_view text) { return Fnv1a(text); }

std::uint32_t JsonHelper::HashType(const std::type_info& type) { return Fnv1a(type.name()); }

void JsonHelper::ResetCacheForTests() {
    TheCache().entries.clear();
    TheCache().activeTime.clear();
}

std::string JsonHelper::Dump(const nlohmann::ordered_json& json) {
    // The -1 keeps the text on one line and false leaves non-ASCII characters unescaped. The
    // replace handler is needed because the default one throws on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonHelper::Touch(std::uint32_t key) { TheCache().activeTime[key] = LocalNow(); }

// The key only picks the bucket; type and full text decide the match. A remembered "null" text
// gives an entry whose object is null, so test the entry, not the object. The pointer leads into a
// vector that Remember may reallocate, so don't hold it across that call.
const JsonHelper::CacheEntry* JsonHelper::Find(std::uint32_t key, std::string_view json, std::type_index type) {
    auto bucket = TheCache().entries.find(key);
    if (bucket == TheCache().entries.end()) return nullptr;
    for (const CacheEntry& entry : bucket->second) {
        if (entry.type == type && entry.json == json) return &entry;
    }
    return nullptr;
}

void JsonHelper::Remember(std::uint32_t key, const std::string& json, std::type_index type,
                          const std::string& typeName, std::shared_ptr<void> object) {
    std::vector<CacheEntry>& bucket = TheCache().entries[key];
    // Remember expects that Find has just missed, otherwise it would add a duplicate. That miss
    // also means a first entry of the same type must hold a different text.
    if (!bucket.empty()) {
        // A bare key would hand this caller an object parsed from other text, or of another type.
        std::string held = bucket.front().type == type ? "another text" : "another type of record";
        engine::Log::Warning("JsonHelper cache key " + std::to_string(key) + " already holds " + held + "; the " +
                             typeName + " is kept beside it");
    }
    // The shared_ptr<void> still carries the deleter of the real type, so the object is destroyed
    // correctly.
    bucket.push_back(CacheEntry{json, type, std::move(object)});
}

// An empty result means the parse failed; the text "null" succeeds and gives a JSON null.
// parse_error derives from exception, so its handler has to come first.
std::optional<nlohmann::ordered_json> JsonHelper::Parse(const std::string& json, const std::string& typeName) {
    try {
        return nlohmann::ordered_json::parse(json);
    } catch (const nlohmann::ordered_json::parse_error& error) {
        // The parser's own message quotes the text; the position is enough to find the fault.
        engine::Log::Error("JsonHelper.DeserializeObject<" + typeName + ">: not JSON (syntax error at byte " +
                           std::to_string(error.byte) + " of " + std::to_string(json.size()) + ")");
    } catch (const nlohmann::ordered_json::exception& error) {
        // A number too large for a double, and the like; the message would quote the text too.
        engine::Log::Error("JsonHelper.DeserializeObject<" + typeName + ">: not JSON (JSON error " +
                           std::to_string(error.id) + ")");
    }
    return std::nullopt;
}

void JsonHelper::ReportNotA(const std::string& typeName, const nlohmann::ordered_json& root) {
    engine::Log::Error("JsonHelper.DeserializeObject<" + typeName + ">: the text is a JSON " + KindName(root) +
                       ", not a " + typeName);
}

namespace json_record {

double FloatToJson(float value) {
    if (!std::isfinite(value)) return double(value);
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    if (error == std::errc()) {
        // Parses the float's shortest digits as a double: 0.1f becomes "0.1" and then the double
        // 0.1, which narrows back to 0.1f.
        auto [at, readError] = std::from_chars(text, end, shortest);
        // Reading the text as a double and narrowing it again must give the same float; else keep it exact.
        if (readError == std::errc() && at == end && float(shortest) == value) return shortest;
    }
    return double(value);
}

namespace {
thread_local WrongTypeMembers* innermostCollector = nullptr;
}  // namespace

// Collectors form a stack through outer_, so they must be destroyed in reverse order of
// construction, as nested locals are.
WrongTypeMembers::WrongTypeMembers() : outer_(innermostCollector) { innermostCollector = this; }
WrongTypeMembers::~WrongTypeMembers() { innermostCollector = outer_; }

// Only the innermost collector gets the entry; outer ones are not told. A cache hit in
// DeserializeObject reads no members, so it reports nothing here.
void WarnWrongType(const char* record, const char* member) {
    if (innermostCollector) {
        innermostCollector->members_.push_back(std::string(record) + "." + member);
        return;
    }
    engine::Log::Warning(std::string("JSON member \"") + member + "\" of " + record +
                         " has the wrong type; it keeps its default");
}

}  // namespace json_record
