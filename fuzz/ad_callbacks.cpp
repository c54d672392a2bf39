// Fuzz target: the ad companion layer's callback messages, as the desktop layer sends them to the game. The input
// is one message a line, "Method JSON" (OnRewardAdClose {"unitId":"dev-reward","isRewarded":"true"}); each goes
// through the bridge to "MopubWrapper" and on to the format managers and the facade, with frames run between
// them, on a headless game with the ad stack started as the launch starts it.
#include "FuzzSupport.h"

#include "ads/AdSettings.h"
#include "ads/AdTool.h"
#include "ads/JavaBridge.h"
#include "ads/MopubWrapper.h"
#include "ads/desktop/DesktopCompanionLayer.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"
#include "engine/core/Host.h"
#include "util/GameDesign.h"

#include <memory>
#include <string>

namespace {
struct Game {
    std::unique_ptr<engine::Host> host;
    Game() {
        fuzzsupport::QuietLog();
        engine::HostOptions options;
        options.headless = true;
        options.designSize = kGameDesignSize;
        options.seed = 1;
        options.dataDir = fuzzsupport::ScratchDir();
        host = std::make_unique<engine::Host>(options);
        if (!host->Open()) std::abort();
        SystemPrefs::Instance().Reload();
        AdSettings::ApplyDefaults();
        corvan::NumberConfig::SetInstance(std::make_shared<corvan::NumberConfig>());
        SimulatedAdNetworkSettings network;
        network.latencyMinSeconds = 0;
        network.latencyMaxSeconds = 0;
        JavaBridge::SetCurrent(DesktopCompanionLayer::Make(network, 7));
        MopubWrapper::SetWrapperKind(AdWrapperKind::Android);
        AdTool::inst().SetIsAdUnlock(true);
        AdTool::inst().Init();
        AdTool::inst().RequestDefault("GameLaunch");
        host->RunFrames(4);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    std::string_view rest = fuzzsupport::Text(data, size);
    int messages = 0;
    while (!rest.empty() && messages < 16) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t space = line.find(' ');
        const std::string method(line.substr(0, space));
        const std::string json(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        JavaBridge::SendMessage(DesktopCompanionLayer::kReceiver, method, json);
        game.host->RunFrames(1);
        ++messages;
    }
    return 0;
}
