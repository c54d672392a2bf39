/*
 * Merges the settings file and the command line into one VeskoSettings, gives that to VeskoDefine
 * and the command line's own values to VeskoHttp, then logs what will be used.
 */
#include "app/BackendOptions.h"

#include "backend/VeskoHttp.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Log.h"

#include <string>

void ConfigureBackend(const CommandLine& line, const std::filesystem::path& settingsFile) {
    using ThirdInnerSdk::VeskoDefine;
    using ThirdInnerSdk::VeskoHttp;

    ThirdInnerSdk::VeskoSettings settings;
    // Follows whether the settings file was read, because the command line has no cipher options.
    bool haveCipher = false;
    if (!settingsFile.empty()) {
        std::string error;
        if (auto read = VeskoDefine::ReadSettingsFile(settingsFile, &error)) {
            settings = std::move(*read);
            haveCipher = true;
        } else {
            engine::Log::Warning("backend settings not used: " + error);
        }
    }
    // The settings carry the overrides too, so everything that asks VeskoDefine (the remote configuration's
    // address) reaches the same backend as the requests.
    if (!line.backendRoot.empty()) {
        settings.root = line.backendRoot;
        if (settings.root.back() != '/') settings.root += '/';
    }
    if (!line.backendCaFile.empty()) settings.caFile = line.backendCaFile.string();
    VeskoDefine::Set(settings);
    VeskoHttp::SetRootOverride(line.backendRoot);
    VeskoHttp::SetCaFileOverride(line.backendCaFile.string());

    // A run with no root from either source is an ordinary one: it is logged as information and
    // ends here, ahead of the cipher warning, which matters only once there is a backend.
    if (settings.root.empty()) {
        engine::Log::Info("backend: none configured; requests are not sent");
        return;
    }
    engine::Log::Info("backend: " + settings.root + " (CA file: " +
                      (settings.caFile.empty() ? std::string("the system's") : settings.caFile) + ")");
    if (!haveCipher)
        engine::Log::Warning(std::string("backend: no cipher settings; name a settings file in $") +
                             VeskoDefine::kSettingsEnv);
}
