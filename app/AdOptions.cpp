/*
 * Turns the --ads choice into an installed wrapper kind and, except for the offline substitute, a
 * current bridge built from the network settings and the seed.
 */
#include "app/AdOptions.h"

#include "ads/AdSettings.h"
#include "ads/JavaBridge.h"
#include "ads/MopubWrapper.h"
#include "ads/desktop/DesktopCompanionLayer.h"
#include "engine/core/Log.h"

void ConfigureAds(const CommandLine& line, const std::filesystem::path& settingsFile, std::uint64_t seed) {
    SimulatedAdNetworkSettings network;
    AdSettings::Apply(settingsFile, network);
    if (line.ads == "offline") {
        MopubWrapper::SetWrapperKind(AdWrapperKind::Default);
        engine::Log::Info("ads: the offline substitute (no ads; rewarded videos granted at once)");
        return;
    }
    // Comes after AdSettings::Apply, so --ads none has the last word over the fill rate the
    // settings left.
    if (line.ads == "none") network.fillRate = 0.0;
    MopubWrapper::SetWrapperKind(AdWrapperKind::Android);
    JavaBridge::SetCurrent(DesktopCompanionLayer::Make(network, seed));
    engine::Log::Info("ads: the desktop companion layer, simulated network" +
                      std::string(line.ads == "none" ? " that never fills" : ""));
}
