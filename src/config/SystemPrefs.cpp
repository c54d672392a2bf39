/*
 * Keeps string, int and float preferences in one in-memory map and mirrors it to a JSON file with
 * one group per type. Each access goes through EnsureLoaded, which reads the file once and leaves
 * out entries it cannot use. Setters and deletions change only the map and mark it dirty; Flush
 * turns the whole map back into the three groups and writes them. Reload drops the memory state,
 * so changes not flushed before it are gone.
 */
#include "config/SystemPrefs.h"

#include "config/JsonHelper.h"
#include "config/StoreFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/AtomicFile.h"

#include <vector>

namespace {

// The file's groups, one per value type, in the order a key is looked for when a file has it twice.
constexpr const char* kStrings = "string";
constexpr const char* kInts = "int";
constexpr const char* kFloats = "float";

}  // namespace

// Built on the first call; no file is touched until a member first needs the values.
SystemPrefs& SystemPrefs::Instance() {
    static SystemPrefs prefs;
    return prefs;
}

// An empty path acts like the default constructor, because EnsureLoaded takes emptiness to mean
// the ConfigDir file.
SystemPrefs::SystemPrefs(std::filesystem::path file) : fixedFile_(std::move(file)) {}

void SystemPrefs::Reload() {
    loaded_ = false;
    dirty_ = false;
    values_.clear();
}

std::filesystem::path SystemPrefs::FilePath() {
    EnsureLoaded();
    return file_;
}

void SystemPrefs::EnsureLoaded() {
    if (loaded_) return;
    // Set before reading, so a file that is absent or unusable is not opened again on each access;
    // only Reload allows another try.
    loaded_ = true;
    dirty_ = false;
    writable_ = true;
    values_.clear();
    file_ = fixedFile_.empty() ? engine::Paths::ConfigDir() / kFileName : fixedFile_;
    AtomicFile::RemoveStaleTemporaries(file_);

    StoreFileOpen open = OpenStoreFile(file_);
    // The store still works in memory, but Flush will refuse to replace the file that could not be
    // moved aside.
    if (open.outcome == StoreFileOpen::Outcome::Blocked) writable_ = false;
    if (open.outcome != StoreFileOpen::Outcome::Parsed) return;

    std::vector<std::string> dropped;
    // Loads one group into the shared map. A missing group is fine, while a bad entry is noted in
    // `dropped` and the rest still load.
    auto loadGroup = [&](const char* group, auto read) {
        auto members = open.document.find(group);
        if (members == open.document.end()) return;
        if (!members->is_object()) {
            dropped.push_back(std::string("\"") + group + "\": not an object");
            return;
        }
        for (auto it = members->begin(); it != members->end(); ++it) {
            std::string where = std::string(group) + " \"" + it.key() + "\"";
            // The map holds one value per key across types, so the group loaded first wins: with
            // "A" under both "string" and "int", the string stays and the int is reported.
            if (values_.count(it.key())) {
                dropped.push_back(where + ": the key already has a value of another type");
            } else if (!read(it.key(), it.value())) {
                dropped.push_back(where + ": the value is not a" + (group == kInts ? "n " : " ") + group);
            }
        }
    };
    loadGroup(kStrings, [&](const std::string& key, const nlohmann::ordered_json& value) {
        if (!value.is_string()) return false;
        values_[key] = value.get<std::string>();
        return true;
    });
    loadGroup(kInts, [&](const std::string& key, const nlohmann::ordered_json& value) {
        std::int32_t n = 0;
        // A number written as 1.0 is refused here, since the parser holds it as floating point.
        if (!value.is_number_integer() || !json_record::Codec<std::int32_t>::Read(value, n)) return false;
        values_[key] = n;
        return true;
    });
    loadGroup(kFloats, [&](const std::string& key, const nlohmann::ordered_json& value) {
        float f = 0;
        // Whole numbers are accepted too, so 1 in this group loads as 1.0f.
        if (!value.is_number() || !json_record::Codec<float>::Read(value, f)) return false;
        values_[key] = f;
        return true;
    });
    // Unknown top-level members are not kept in memory, so the next written file lacks them;
    // reporting them gets the original bytes copied aside first.
    for (auto it = open.document.begin(); it != open.document.end(); ++it) {
        if (it.key() != kStrings && it.key() != kInts && it.key() != kFloats)
            dropped.push_back("\"" + it.key() + "\": not a member of the preference file");
    }
    ReportDroppedEntries(file_, open.bytes, dropped);
}

template <class T>
T SystemPrefs::Get(const std::string& key, T defaultValue) {
    EnsureLoaded();
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    // Null when the key holds another type, so a stored int read as a float gives the default,
    // without conversion.
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;
}

void SystemPrefs::Put(const std::string& key, Value value) {
    EnsureLoaded();
    auto found = values_.find(key);
    // Variants are equal only if both type and value match: int 1 over float 1.0f is a change and
    // replaces the type, while setting the same int again causes no write.
    if (found != values_.end() && found->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

std::string SystemPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void SystemPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

std::int32_t SystemPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Get<std::int32_t>(key, defaultValue);
}
void SystemPrefs::SetInt(const std::string& key, std::int32_t value) { Put(key, value); }

float SystemPrefs::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
void SystemPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }

bool SystemPrefs::HasKey(const std::string& key) {
    EnsureLoaded();
    return values_.count(key) > 0;
}

void SystemPrefs::DeleteKey(const std::string& key) {
    EnsureLoaded();
    if (values_.erase(key) > 0) dirty_ = true;
}

void SystemPrefs::DeleteAll() {
    EnsureLoaded();
    // Must be tested before clearing; emptying an already empty store needs no write.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool SystemPrefs::Flush() {
    EnsureLoaded();
    // Comes before the writable check, so a blocked store without changes still reports success.
    if (!dirty_) return true;
    if (!writable_) {
        engine::Log::Error(file_.string() + " could not be kept aside at start; not writing over it");
        return false;
    }
    // Created as objects up front, so a group without values is written as {} rather than null.
    nlohmann::ordered_json strings = nlohmann::ordered_json::object();
    nlohmann::ordered_json ints = nlohmann::ordered_json::object();
    nlohmann::ordered_json floats = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* text = std::get_if<std::string>(&value)) strings[key] = *text;
        else if (const auto* n = std::get_if<std::int32_t>(&value)) ints[key] = *n;
        else floats[key] = json_record::FloatToJson(std::get<float>(value));
    }
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so this sequence fixes the group order in the file; keys
    // inside each group are sorted because they come from a std::map.
    document[kFloats] = std::move(floats);
    document[kInts] = std::move(ints);
    document[kStrings] = std::move(strings);
    if (!WriteStoreFile(file_, JsonHelper::Dump(document))) return false;
    dirty_ = false;
    return true;
}
