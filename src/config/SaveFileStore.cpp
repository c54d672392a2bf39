/*
 * Turns the store's five typed tables into one JSON document and back. Init resolves the path,
 * empties the tables and acts on what OpenStoreFile found; Load then fills the tables entry by
 * entry, and Save writes the text DocumentText builds from them. Init also sets the two flags that
 * Save checks, so it has to run first. The ReadValue, ValueKind and ToJson overloads supply the
 * per-type behaviour for the generic lambdas in Load and DocumentText.
 */
#include "config/SaveFileStore.h"

#include "config/StoreFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

// The five arrays, in the order the file lists them.
constexpr const char* kStringData = "StringData";
constexpr const char* kIntData = "IntData";
constexpr const char* kUintData = "UintData";
constexpr const char* kFloatData = "FloatData";
constexpr const char* kBoolData = "BoolData";

// The unnamed pointer carries no data: Load passes a null V* so that overload resolution picks the
// reader for the table's value type. An empty result makes Load drop the entry.
std::optional<std::string> ReadValue(const nlohmann::ordered_json& value, std::string*) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<std::int32_t> ReadValue(const nlohmann::ordered_json& value, std::int32_t*) {
    std::int32_t n = 0;
    // Only JSON integers: a 2.5 in IntData is not a value the game wrote.
    if (!value.is_number_integer() || !json_record::Codec<std::int32_t>::Read(value, n)) return std::nullopt;
    return n;
}

std::optional<std::uint32_t> ReadValue(const nlohmann::ordered_json& value, std::uint32_t*) {
    std::uint32_t n = 0;
    // is_number_integer is true for negative numbers too, so -1 gets past this test and the Codec
    // decides whether to take it.
    if (!value.is_number_integer() || !json_record::Codec<std::uint32_t>::Read(value, n)) return std::nullopt;
    return n;
}

std::optional<float> ReadValue(const nlohmann::ordered_json& value, float*) {
    float f = 0;
    // Whole numbers are accepted here: a 1 in FloatData passes this test just as 1.5 does.
    if (!value.is_number() || !json_record::Codec<float>::Read(value, f)) return std::nullopt;
    return f;
}

std::optional<bool> ReadValue(const nlohmann::ordered_json& value, bool*) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

const char* ValueKind(std::string*) { return "a text"; }
const char* ValueKind(std::int32_t*) { return "a 32-bit integer"; }
const char* ValueKind(std::uint32_t*) { return "a 32-bit unsigned integer"; }
const char* ValueKind(float*) { return "a float"; }
const char* ValueKind(bool*) { return "true or false"; }

nlohmann::ordered_json ToJson(const std::string& value) { return value; }
nlohmann::ordered_json ToJson(std::int32_t value) { return value; }
nlohmann::ordered_json ToJson(std::uint32_t value) { return value; }
// Plain conversion would widen the float to a double, and 0.1f would then print as
// 0.10000000149011612.
nlohmann::ordered_json ToJson(float value) { return json_record::FloatToJson(value); }
nlohmann::ordered_json ToJson(bool value) { return value; }

}  // namespace

SaveFileStore& SaveFileStore::Instance() {
    static SaveFileStore store;
    return store;
}

// file_ copies fixedFile_ because the parameter has already been moved from; this relies on
// fixedFile_ being declared before file_ in the class.
SaveFileStore::SaveFileStore(std::filesystem::path file) : fixedFile_(std::move(file)), file_(fixedFile_) {}

void SaveFileStore::Clear() {
    strings_.entries.clear();
    ints_.entries.clear();
    uints_.entries.clear();
    floats_.entries.clear();
    bools_.entries.clear();
}

bool SaveFileStore::HasKey(const std::string& key) const {
    // Find returns a pointer to the held value, so a stored 0, false or empty text still counts as
    // present.
    return strings_.Find(key) || ints_.Find(key) || uints_.Find(key) || floats_.Find(key) || bools_.Find(key);
}

void SaveFileStore::DeleteKey(const std::string& key) {
    strings_.Erase(key);
    ints_.Erase(key);
    uints_.Erase(key);
    floats_.Erase(key);
    bools_.Erase(key);
}

bool SaveFileStore::Init() {
    file_ = fixedFile_.empty() ? engine::Paths::DataDir() / kFileName : fixedFile_;
    Clear();
    // Dropped together with the tables, so that ReportUnreadable cannot keep bytes from an earlier
    // Init as a copy of the file now being read.
    readBytes_.clear();
    // Both flags must be set before the switch, since the Absent and StartedAfresh cases call
    // Save, which refuses to write without them.
    initialised_ = true;
    writable_ = true;
    // Only this process writes the file, and it has not started writing yet.
    AtomicFile::RemoveStaleTemporaries(file_);

    StoreFileOpen open = OpenStoreFile(file_);
    switch (open.outcome) {
        case StoreFileOpen::Outcome::Parsed: {
            std::vector<std::string> dropped;
            Load(open.document, dropped);
            ReportDroppedEntries(file_, open.bytes, dropped);
            // Moved only after the report above, which still needs the bytes.
            readBytes_ = std::move(open.bytes);
            return dropped.empty();
        }
        case StoreFileOpen::Outcome::Absent:
            engine::Log::Info("no save file yet; creating " + file_.string());
            return Save();
        case StoreFileOpen::Outcome::StartedAfresh:
            // The result is not needed: Init returns false here anyway, because the old file was
            // set aside.
            Save();
            return false;
        case StoreFileOpen::Outcome::Blocked:
            // The old file is still at its path, so Save must not replace it. Gets and sets go on
            // working in memory.
            writable_ = false;
            return false;
    }
    return false;
}

void SaveFileStore::Load(const nlohmann::ordered_json& document, std::vector<std::string>& dropped) {
    auto loadArray = [&](const char* name, auto& table) {
        using V = typename std::remove_reference_t<decltype(table.entries)>::value_type::second_type;
        auto array = document.find(name);
        if (array == document.end()) {
            // An older or hand-edited file; nothing is lost, the type simply starts empty.
            engine::Log::Warning(file_.string() + " has no \"" + name + "\" array; it starts empty");
            return;
        }
        if (!array->is_array()) {
            dropped.push_back(std::string("\"") + name + "\": not an array");
            return;
        }
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i < array->size(); ++i) {
            const nlohmann::ordered_json& element = (*array)[i];
            std::string where = std::string(name) + "[" + std::to_string(i) + "]";
            if (!element.is_object()) {
                dropped.push_back(where + ": not an object");
                continue;
            }
            auto key = element.find("Key");
            if (key == element.end() || !key->is_string()) {
                dropped.push_back(where + ": no text \"Key\"");
                continue;
            }
            const std::string& keyText = key->get_ref<const std::string&>();
            auto value = element.find("Value");
            // A missing "Value" and one of the wrong type both end as an empty optional and share
            // one message.
            std::optional<V> read = value == element.end() ? std::nullopt : ReadValue(*value, static_cast<V*>(nullptr));
            if (!read) {
                dropped.push_back(where + " (\"" + keyText + "\"): \"Value\" is not " + ValueKind(static_cast<V*>(nullptr)));
                continue;
            }
            // The key is recorded only once its value has been read, so an unreadable entry does
            // not block a later good one. With "x" holding "a", 1 and 2 in IntData, the first is
            // dropped for its type, 1 is kept and 2 is dropped as a duplicate.
            if (!seen.insert(keyText).second) {
                dropped.push_back(where + " (\"" + keyText + "\"): the key is already set earlier in the array");
                continue;
            }
            table.entries.emplace_back(keyText, std::move(*read));
        }
    };
    loadArray(kStringData, strings_);
    loadArray(kIntData, ints_);
    loadArray(kUintData, uints_);
    loadArray(kFloatData, floats_);
    loadArray(kBoolData, bools_);

    // Unknown members are reported because DocumentText writes just the five arrays, so the next
    // Save would lose them.
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string& name = it.key();
        if (name != kStringData && name != kIntData && name != kUintData && name != kFloatData && name != kBoolData)
            dropped.push_back("\"" + name + "\": not a member of the save file");
    }
}

void SaveFileStore::ReportUnreadable(const std::vector<std::string>& entries) const {
    // Nothing was read from disk when the store started empty: there is nothing to keep.
    if (!initialised_ || readBytes_.empty()) return;
    // Uses the bytes held since Init, not the file on disk, which a Save may have rewritten in the
    // meantime.
    ReportDroppedEntries(file_, readBytes_, entries);
}

std::string SaveFileStore::DocumentText() const {
    // ordered_json keeps insertion order, which fixes the order of the arrays and puts "Key"
    // before "Value". An empty table still gives an empty array, so Load finds all five names next
    // time.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    auto putArray = [&](const char* name, const auto& table) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& [key, value] : table.entries) {
            nlohmann::ordered_json element = nlohmann::ordered_json::object();
            element["Key"] = key;
            element["Value"] = ToJson(value);
            array.push_back(std::move(element));
        }
        document[name] = std::move(array);
    };
    putArray(kStringData, strings_);
    putArray(kIntData, ints_);
    putArray(kUintData, uints_);
    putArray(kFloatData, floats_);
    putArray(kBoolData, bools_);
    return JsonHelper::Dump(document);
}

bool SaveFileStore::Save() {
    if (!initialised_) {
        // Writing now would replace a file that was never read.
        engine::Log::Error("the save file is saved before it was read; nothing written");
        return false;
    }
    if (!writable_) {
        engine::Log::Error(file_.string() + " could not be kept aside at start; not writing over it");
        return false;
    }
    return WriteStoreFile(file_, DocumentText());
}
