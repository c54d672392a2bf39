#pragma once
// The save-file store: typed values by key in one JSON file, "prefsData.txt" in the persistent-data folder.
// The file is read once, at Init; afterwards gets and sets work on the document in memory, and the file is
// rewritten whole, atomically, only by Save (the game saves when it goes to the background and when it quits).
// Each value type has keys of its own: an int "x" and a text "x" are two values.
//
// File text (compact, arrays in this order, entries in the order their keys were first set):
//   {"StringData":[{"Key":"lang","Value":"zh"}],"IntData":[{"Key":"sound_music","Value":1}],
//    "UintData":[],"FloatData":[],"BoolData":[{"Key":"enable_push","Value":true}]}
// No automatic saving, no scrambling of the file. Main thread only.

#include "config/JsonHelper.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class SaveFileStore {
public:
    static constexpr const char* kFileName = "prefsData.txt";

    // The game's store: "prefsData.txt" in engine::Paths::DataDir(), resolved at each Init.
    static SaveFileStore& Instance();

    // A store whose file is resolved from engine::Paths at Init.
    SaveFileStore() = default;
    // A store on this file.
    explicit SaveFileStore(std::filesystem::path file);

    // Reads the file (again, when called a second time: values not saved are dropped). An absent file is created
    // with the empty document. A file that cannot be read or parsed is kept aside under a new name, logged, and
    // the store starts empty; entries of the wrong shape are left out with a warning (the file as read is kept
    // aside too). Returns false when something had to be set aside or the file could not be created.
    // Before Init the store is empty: gets give their defaults, sets are dropped by Init, Save is refused.
    bool Init();
    bool IsInitialised() const { return initialised_; }
    // The file Init read (empty before the first Init of the game's store).
    const std::filesystem::path& FilePath() const { return file_; }

    // The value under `key` as T, or `defaultValue` when there is none. T is std::string, int32_t, uint32_t,
    // float, bool, or any record: a record is kept as the text of JsonHelper::SerializeObject and read through
    // JsonHelper::DeserializeObject, so std::shared_ptr<Record> gives the shared cached object (nullptr
    // default, and for stored "null" text) and a plain Record a copy of it. An absent key, an empty text or
    // text that does not parse as the record gives `defaultValue`.
    template <class T>
    T Get(const std::string& key, T defaultValue) const;
    std::string Get(const std::string& key, const char* defaultValue) const {
        return Get<std::string>(key, defaultValue);
    }

    // Sets the value under `key` in memory only; Save puts it on disk.
    template <class T>
    void Set(const std::string& key, const T& value);
    void Set(const std::string& key, const char* value) { Set<std::string>(key, std::string(value)); }

    // Entries a reader found unreadable after Init (a member of the wrong type inside a stored record): each is
    // logged and the file as Init read it is kept aside, as for the entries Init itself leaves out.
    void ReportUnreadable(const std::vector<std::string>& entries) const;

    // True when `key` holds a value of any type.
    bool HasKey(const std::string& key) const;
    // Removes `key` from every type (in memory).
    void DeleteKey(const std::string& key);

    // Rewrites the whole file from memory, atomically, mode 0600. Refused (false, error line) before Init, and
    // when Init could neither read nor move aside the old file. False with an error line when the write fails.
    bool Save();

    // The document as Save writes it.
    std::string DocumentText() const;

private:
    // One array of the file: keys in the order they were first set.
    template <class V>
    struct Table {
        std::vector<std::pair<std::string, V>> entries;

        const V* Find(const std::string& key) const {
            for (const auto& [name, value] : entries)
                if (name == key) return &value;
            return nullptr;
        }
        void Put(const std::string& key, V value) {
            for (auto& [name, held] : entries) {
                if (name == key) {
                    held = std::move(value);
                    return;
                }
            }
            entries.emplace_back(key, std::move(value));
        }
        void Erase(const std::string& key) {
            std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
        }
    };

    template <class T>
    static constexpr bool kPrimitive = std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t> ||
                                       std::is_same_v<T, std::uint32_t> || std::is_same_v<T, float> ||
                                       std::is_same_v<T, bool>;

    template <class T>
    Table<T>& TableOf() {
        return const_cast<Table<T>&>(std::as_const(*this).template TableOf<T>());
    }
    template <class T>
    const Table<T>& TableOf() const {
        if constexpr (std::is_same_v<T, std::string>) return strings_;
        else if constexpr (std::is_same_v<T, std::int32_t>) return ints_;
        else if constexpr (std::is_same_v<T, std::uint32_t>) return uints_;
        else if constexpr (std::is_same_v<T, float>) return floats_;
        else return bools_;
    }

    void Clear();
    void Load(const nlohmann::ordered_json& document, std::vector<std::string>& dropped);

    std::filesystem::path fixedFile_;  // empty for the game's store
    std::filesystem::path file_;
    bool initialised_ = false;
    bool writable_ = true;
    std::string readBytes_;  // the file as Init read it
    Table<std::string> strings_;
    Table<std::int32_t> ints_;
    Table<std::uint32_t> uints_;
    Table<float> floats_;
    Table<bool> bools_;
};

template <class T>
struct SaveFileRecordTraits {
    using Record = T;
    static constexpr bool kShared = false;
};
template <class T>
struct SaveFileRecordTraits<std::shared_ptr<T>> {
    using Record = T;
    static constexpr bool kShared = true;
};

template <class T>
T SaveFileStore::Get(const std::string& key, T defaultValue) const {
    static_assert(!std::is_pointer_v<T> && !std::is_array_v<T>, "texts are std::string");
    static_assert(kPrimitive<T> || !std::is_arithmetic_v<T>,
                  "the store keeps int32_t, uint32_t, float and bool numbers; convert other numbers first");
    if constexpr (kPrimitive<T>) {
        const T* found = TableOf<T>().Find(key);
        return found ? *found : defaultValue;
    } else {
        const std::string* text = strings_.Find(key);
        if (!text || text->empty()) return defaultValue;
        using Traits = SaveFileRecordTraits<T>;
        auto object = JsonHelper::DeserializeObject<typename Traits::Record>(*text);
        if constexpr (Traits::kShared) {
            // A stored "null" is a null record; only unparsable text falls back to the default.
            return object || *text == "null" ? object : defaultValue;
        } else {
            return object ? *object : defaultValue;
        }
    }
}

template <class T>
void SaveFileStore::Set(const std::string& key, const T& value) {
    static_assert(!std::is_pointer_v<T> && !std::is_array_v<T>, "texts are std::string");
    static_assert(kPrimitive<T> || !std::is_arithmetic_v<T>,
                  "the store keeps int32_t, uint32_t, float and bool numbers; convert other numbers first");
    if constexpr (kPrimitive<T>) {
        TableOf<T>().Put(key, value);
    } else {
        strings_.Put(key, JsonHelper::SerializeObject(value));
    }
}
