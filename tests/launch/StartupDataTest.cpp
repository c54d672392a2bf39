// The launch's first step loads the game configuration and then the language table; whatever state the two
// packed files are in, both loads complete and the game goes on with what it could read.

#include "LaunchTestSupport.h"
#include "config/CorvanConfig.h"
#include "config/SaveFileStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "lang/LangProxy.h"

#include <gtest/gtest.h>

namespace {

using namespace launch_test;

// The state one pass gives a packed file. As integers these are 0, 1 and 2, the numbers that the
// failure trace prints for the pair.
enum class FileState { Good, Missing, Corrupt };

// Runs nine passes, one for each pair of states. The language load starts inside the callback of
// the configuration load, so `completed` turns true only if both callbacks ran, in that order.
TEST(StartupData, BothLoadsCompleteWhateverStateTheFilesAreIn) {
    // A packed configuration made by hand: one ring and no constants is a complete GameConfigAll.
    corvan::GameConfigAll config;
    corvan::GameConfigRing& ring = *config.add_rings();
    ring.set_uid(1);
    ring.set_filename("Textures/brick_1");
    ring.set_effectcolor("#FFC21CFF");
    const std::string goodConfig = corvan::DeflateZlib(config.SerializeAsString());
    const std::string goodLang = Packed(kTable);

    for (FileState configState : {FileState::Good, FileState::Missing, FileState::Corrupt}) {
        for (FileState langState : {FileState::Good, FileState::Missing, FileState::Corrupt}) {
            SCOPED_TRACE("config " + std::to_string(int(configState)) + ", lang " + std::to_string(int(langState)));
            TempFolder folder;
            engine::Paths::SetOverride(folder.path);
            engine::Resources::SetRoot(folder.path / "res");
            // Both results live in statics that outlast a pass. Left alone, the configuration read
            // by a good pass would still be there in the next one, where the file is missing.
            corvan::CorvanConfig::ConfigAll = nullptr;
            LangProxy::ResetForTests();
            LangProxy::Instance().SetDeviceLanguageSource([] { return std::string("ENGLISH"); });
            const fs::path data = folder.path / "res" / "Data";
            // Nine bytes are only the start of the packed stream, so the corrupt file exists but
            // can't be unpacked whole.
            if (configState != FileState::Missing)
                WriteFile(data / "GameConfig", configState == FileState::Good ? goodConfig : goodConfig.substr(0, 9));
            if (langState != FileState::Missing)
                WriteFile(data / "Lang", langState == FileState::Good ? goodLang : "<plist>not packed</plist>");

            engine::LogCapture log;
            bool completed = false;
            {
                engine::Engine engine;
                corvan::CorvanConfig::GetSingleton()->Init(
                    [&] { LangProxy::Instance().Init([&] { completed = true; }); });
                // Gives the loads at most ten frames, a third of a second, and stops early once
                // both are done. A callback that never comes therefore fails the check below
                // instead of hanging the test.
                for (int frame = 0; frame < 10 && !completed; ++frame) engine.Step(1.0f / 30);
            }
            EXPECT_TRUE(completed);
            EXPECT_EQ(static_cast<bool>(corvan::CorvanConfig::ConfigAll), configState == FileState::Good);
            EXPECT_EQ(LangProxy::Instance().isInited, langState == FileState::Good);
            // Without a table the lookup returns the key itself.
            EXPECT_EQ(LangProxy::Instance().getText("LB_GAME_TIP"),
                      langState == FileState::Good ? "Tap matching neighbours" : "LB_GAME_TIP");
            // A missing and a corrupt language file log different errors, while both bad
            // configuration states share one warning.
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "Lang Asset is null!"), langState == FileState::Missing ? 1u : 0u);
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "LoadText failed"), langState == FileState::Corrupt ? 1u : 0u);
            EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Data/GameConfig is"), configState == FileState::Good ? 0u : 1u);

            corvan::CorvanConfig::ConfigAll = nullptr;
            LangProxy::ResetForTests();
            engine::Resources::SetRoot({});
            engine::Paths::SetOverride({});
        }
    }
}

}  // namespace
