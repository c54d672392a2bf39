/*
 * Fills the ad unit ids and the simulated network's settings from a JSON file, falling back to
 * development values. Apply reads the file and passes its text to ApplyText, which parses into
 * local values first and publishes them only once the whole text has proved usable. Any error is
 * thrown as an exception and ends in one catch block, so a bad member rejects the whole file.
 */
#include "ads/AdSettings.h"

#include "config/ADDefine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {
// Required member: absent, not a string and empty are treated alike, and the exception names the
// key so that the log line can show it.
std::string Text(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
        throw std::invalid_argument(std::string("\"") + key + "\" is missing or not a text");
    return found->get<std::string>();
}

// Optional member: an absent key gives the fallback, but a present one of the wrong type throws.
// Integers count as numbers, so 5 is read as 5.0.
double Number(const nlohmann::json& object, const char* key, double fallback) {
    auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (!found->is_number()) throw std::invalid_argument(std::string("\"") + key + "\" is not a number");
    return found->get<double>();
}
}  // namespace

void AdSettings::ApplyDefaults() {
    ADDefine::SetUnits("dev-app-id", "dev-app-key", "dev-interstitial", "dev-reward", "dev-banner", "dev-splash");
}

bool AdSettings::Apply(const std::filesystem::path& file, SimulatedAdNetworkSettings& network) {
    // Set before any early return, so the units are defined even without a file; `network` is left
    // as the caller passed it.
    ApplyDefaults();
    if (file.empty()) {
        engine::Log::Warning(std::string("ad settings: none named in $") + kSettingsEnv +
                             "; development units and the simulated network's defaults");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Warning("ad settings: cannot read " + file.string() +
                             "; development units and the simulated network's defaults");
        return false;
    }
    std::ostringstream text;
    // An empty file gives an empty text, which the JSON parser rejects in ApplyText.
    text << in.rdbuf();
    return ApplyText(text.str(), file.string(), network);
}

bool AdSettings::ApplyText(const std::string& text, const std::string& origin, SimulatedAdNetworkSettings& network) {
    ApplyDefaults();
    try {
        const nlohmann::json root = nlohmann::json::parse(text);
        if (!root.is_object()) throw std::invalid_argument("not a JSON object");
        // at() throws when "units" is absent, so this section is required, while "network" below
        // is optional.
        const nlohmann::json& units = root.at("units");
        if (!units.is_object()) throw std::invalid_argument("\"units\" is not an object");
        // Starts from the struct's own defaults, so members absent from the file get those and not
        // the values the caller had in `network`.
        SimulatedAdNetworkSettings read;
        if (auto found = root.find("network"); found != root.end()) {
            if (!found->is_object()) throw std::invalid_argument("\"network\" is not an object");
            read.fillRate = Number(*found, "fillRate", read.fillRate);
            read.latencyMinSeconds = Number(*found, "latencyMin", read.latencyMinSeconds);
            read.latencyMaxSeconds = Number(*found, "latencyMax", read.latencyMaxSeconds);
            read.videoSeconds = Number(*found, "videoSeconds", read.videoSeconds);
            if (auto failures = found->find("failures"); failures != found->end())
                read.failures = failures->get<std::vector<std::string>>();
        }
        // The arguments are evaluated before the call, so a bad text throws before any unit is
        // replaced.
        ADDefine::SetUnits(Text(root, "appId"), Text(root, "appKey"), Text(units, "interstitial"),
                           Text(units, "reward"), Text(units, "banner"), Text(units, "splash"));
        network = read;
        engine::Log::Info("ad settings: " + origin);
        return true;
    } catch (const std::exception& error) {
        ApplyDefaults();
        engine::Log::Warning("ad settings: " + origin + " is not usable (" + error.what() +
                             "); development units and the simulated network's defaults");
        return false;
    }
}
