// The built game with a damaged package: its language table or its game configuration missing or corrupt. The
// game says what is wrong in its log and still reaches the first-launch guide.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The game and a copy of its resource folder in `folder`: the game reads the folder "res" beside itself.
fs::path InstallCopy(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path binary = folder / "vantle-puzzle";
    std::error_code error;
    fs::create_hard_link(VANTLE_GAME_BINARY, binary, error);
    if (error) fs::copy_file(VANTLE_GAME_BINARY, binary, fs::copy_options::overwrite_existing);
    fs::copy(VANTLE_RESOURCE_DIR, folder / "res", fs::copy_options::recursive);
    return binary;
}

TEST(PackagedFiles, AMissingOrCorruptTableIsLoggedAndTheGameStillStarts) {
    struct Case {
        const char* name;
        std::vector<const char*> missing;  // files under res/ taken away
        const char* corrupt;               // a file under res/ overwritten with bytes that are not its format
        std::vector<const char*> lines;    // what the log must say
    };
    const Case cases[] = {
        {"lang-missing", {"Data/Lang"}, nullptr, {"Lang Asset is null!"}},
        {"lang-corrupt", {}, "Data/Lang", {"LoadText failed: "}},
        {"config-missing", {"Data/GameConfig"}, nullptr, {"CorvanConfig: Data/GameConfig is missing"}},
        {"config-corrupt", {}, "Data/GameConfig", {"CorvanConfig: Data/GameConfig is unreadable: "}},
        {"both-missing",
         {"Data/Lang", "Data/GameConfig"},
         nullptr,
         {"Lang Asset is null!", "CorvanConfig: Data/GameConfig is missing"}},
    };
    testsupport::TempDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path install = dir.Path() / test.name;
        const fs::path binary = InstallCopy(install / "game");
        for (const char* file : test.missing) ASSERT_TRUE(fs::remove(install / "game" / "res" / file)) << file;
        if (test.corrupt) testsupport::WriteFileText(install / "game" / "res" / test.corrupt, "not a packed table");

        const e2e::GameMachine machine(install);
        const e2e::GameResult run = machine.Play(
            "start", e2e::Until("nextBtn") + machine.DumpLine("guide.json"),
            {"--seed", "3"}, binary);
        ASSERT_EQ(run.status, 0) << run.errorText;
        const std::string log = machine.Log();
        for (const char* line : test.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        const json guide = machine.Dump("guide.json");
        EXPECT_EQ(guide["stack"], json::array({"LaunchGuideView"})) << "the launch went on to the guide";
        EXPECT_EQ(guide["tutorial"]["finished"], false);
    }
}

}  // namespace

namespace {

// A screen's own template missing or broken: instead of an empty page the player reads what is wrong, in the
// language of the run, and the log names the file.
TEST(PackagedFiles, AMissingOrBrokenScreenTemplateTellsThePlayerAndTheLogNamesTheFile) {
    struct Case {
        const char* name;
        const char* view;      // the template under res/View/
        bool broken;           // overwritten with text that is not a template, else taken away
        const char* lang;
        const char* message;   // part of what the player reads
        const char* logLine;   // part of what the log says about the file
    };
    const Case cases[] = {
        {"guide-missing-en", "LaunchGuideView", false, "ENGLISH",
         "The game's files are damaged (View/LaunchGuideView). Please reinstall the game.", "LaunchGuideView.json is missing"},
        {"guide-broken-zh", "LaunchGuideView", true, "CHINESESIMPLIFIED",
         "游戏文件已损坏（View/LaunchGuideView）", "LaunchGuideView.json cannot be made into the view"},
    };
    testsupport::TempDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path install = dir.Path() / test.name;
        const fs::path binary = InstallCopy(install / "game");
        const fs::path view = install / "game" / "res" / "View" / (std::string(test.view) + ".json");
        if (test.broken) testsupport::WriteFileText(view, "{\"not\": [a template");
        else ASSERT_TRUE(fs::remove(view));

        const e2e::GameMachine machine(install);
        const e2e::GameResult run =
            machine.Play("start", e2e::Until("DamagedFilesMessage") + machine.DumpLine("message.json") +
                                      machine.ShotLine("damaged.png"),
                         {"--seed", "3", "--lang", test.lang}, binary);
        ASSERT_EQ(run.status, 0) << run.errorText;
        const json message = machine.Dump("message.json");
        EXPECT_TRUE(e2e::ShowsText(message, test.message)) << e2e::TextsOf(message);
        const std::string log = machine.Log();
        EXPECT_NE(log.find(std::string("Load ui asset object failure:View/") + test.view), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("/res/View/") + test.logLine), std::string::npos)
            << log;
        EXPECT_GT(e2e::PictureSize(machine.At("damaged.png")).first, 0);
    }
}

}  // namespace
