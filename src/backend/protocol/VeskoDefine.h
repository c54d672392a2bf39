#pragma once
// The backend client's settings: the backend root, an optional CA file for a local server, the cipher
// passphrase KEY and IV text, and the operation paths (mURLs). They come from a settings file, never from
// the code; the first use reads the file named by $VANTLE_BACKEND_SETTINGS unless Load or Set ran before.
// Without settings the root is empty, and a client sends nothing.
//
// Settings file (JSON; unknown members skipped):
//   { "root": "https://127.0.0.1:8443/",   backend root (a "/" is appended when missing)
//     "caFile": "certs/ca.pem",              optional; relative to the settings file's folder
//     "KEY": "…14 bytes…", "IV": "…16 bytes…",
//     "urls": { "QUERY_REWARD": "award/wheel" } }   optional path overrides by operation name

#include "backend/protocol/Operation.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ThirdInnerSdk {

struct VeskoSettings {
    std::string root;
    std::string caFile;
    std::string KEY;
    std::string IV;
    std::map<OPERATION, std::string> mURLs;  // starts as the built-in table

    VeskoSettings();
};

class VeskoDefine {
public:
    static constexpr const char* kSettingsEnv = "VANTLE_BACKEND_SETTINGS";

    // Parses a settings file. IV must be 16 bytes and KEY not empty. nullopt with `error` set otherwise.
    static std::optional<VeskoSettings> ReadSettingsFile(const std::filesystem::path& file, std::string* error);
    // Reads `file` and makes it current; on failure the current settings stay and false is returned.
    static bool Load(const std::filesystem::path& file, std::string* error);
    static void Set(VeskoSettings settings);
    static VeskoSettings Settings();

    static std::map<OPERATION, std::string> mURLs();
    static std::string KEY();
    static std::string IV();
    static std::string Root();
    static std::string CaFile();
    // Root + "api/app/fc/" + the operation's path; empty when no root is set.
    static std::string URL(OPERATION op);
    // Root + "admin/main/{ProjectName}/" (placeholder kept, as the remote-configuration download expects).
    static std::string RemoteConfigUrl();
};

}  // namespace ThirdInnerSdk
