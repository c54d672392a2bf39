#pragma once
// The system preference store: the application's own small preferences (texts, 32-bit integers, floats by
// key), kept in "systemPrefs.json" in engine::Paths::ConfigDir(). Read on first use; values set are held in
// memory and reach the disk at Flush, which the game calls after writing a record and when it goes to the
// background or quits. A key holds one value of one type; reading it as another type gives the default.
//
// File text (compact, keys sorted): {"float":{},"int":{"Sfx":1},"string":{"KEY_VESKOUSERINFO":"{...}"}}
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

class SystemPrefs {
public:
    static constexpr const char* kFileName = "systemPrefs.json";

    // The game's store, in engine::Paths::ConfigDir() as it is when the store is first used (or reloaded).
    static SystemPrefs& Instance();

    // A store whose file is resolved from engine::Paths when it is first used.
    SystemPrefs() = default;
    // A store on this file.
    explicit SystemPrefs(std::filesystem::path file);

    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    void SetString(const std::string& key, const std::string& value);
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    void SetInt(const std::string& key, std::int32_t value);
    float GetFloat(const std::string& key, float defaultValue = 0.0f);
    void SetFloat(const std::string& key, float value);

    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the values to disk, atomically, mode 0600, when anything changed since the last flush.
    // False (with an error line) when the write fails; the values stay in memory and the next Flush tries again.
    bool Flush();

    // Forgets the values in memory, unflushed ones included, so that the next use reads the file again (from
    // where engine::Paths points now, for the game's store).
    void Reload();

    // The file (resolved on first use for the game's store).
    std::filesystem::path FilePath();

private:
    using Value = std::variant<std::string, std::int32_t, float>;

    void EnsureLoaded();
    template <class T>
    T Get(const std::string& key, T defaultValue);
    void Put(const std::string& key, Value value);

    std::filesystem::path fixedFile_;  // empty for the game's store
    std::filesystem::path file_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool writable_ = true;
    std::map<std::string, Value> values_;
};
