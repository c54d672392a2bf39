// Cash rewards as a new player meets them, against the reference server over real TLS: the tutorial, a merge
// that offers the free first packet, the amount the server decided, keeping it, the balance dialog; and the
// game's stored balance agrees with the server's database. A server that is not there leaves the game playable.

#include "GameProcess.h"

#include "server/Accounts.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <vector>
#include <string>

namespace {

using nlohmann::json;

// The game's backend settings for `root` (the test CA and cipher texts), handed over in the environment.
class BackendSettings {
public:
    BackendSettings(const std::filesystem::path& folder, const std::string& root) : file_(folder / "backend.json") {
        const json settings = {{"root", root},
                               {"caFile", (testsupport::DevCerts() / "ca.pem").string()},
                               {"KEY", testsupport::kKey},
                               {"IV", testsupport::kIv}};
        testsupport::WriteFileText(file_, settings.dump());
        setenv("VANTLE_BACKEND_SETTINGS", file_.c_str(), 1);
    }
    ~BackendSettings() { unsetenv("VANTLE_BACKEND_SETTINGS"); }
    std::vector<std::string> Args(const std::string& root) const {
        return {"--backend-root", root, "--ca-file", (testsupport::DevCerts() / "ca.pem").string(), "--pace", "real",
                "--seed", "7"};
    }

private:
    std::filesystem::path file_;
};

json StoredAccount(const e2e::GameMachine& machine) {
    const json prefs = json::parse(testsupport::ReadFileText(machine.Data() / "systemPrefs.json"), nullptr, false);
    if (!prefs.is_object() || !prefs["string"].contains("KEY_VESKOUSERINFO")) return nullptr;
    return json::parse(prefs["string"]["KEY_VESKOUSERINFO"].get<std::string>(), nullptr, false);
}

// After the tutorial (seed 7) the second row from the bottom is all 3s: merging it is the first normal merge.
std::string OpenTheFreePacket(const e2e::GameMachine& machine, const std::string& lang) {
    return "tap-cell 0 1\nwait 0.3\ntap-cell 0 1\n" + e2e::Until("root/openRedPackageBtn") + "wait 1\n" +
           machine.ShotLine("offer_" + lang + ".png") + "tap-node openRedPackageBtn\n" +
           e2e::Until("Panel/okBtn") + "wait 0.5\n" + machine.ShotLine("amount_" + lang + ".png") +
           machine.DumpLine("amount.json") + "tap-node okBtn\n" + e2e::Until("Panel/continueBtn") + "wait 0.5\n" +
           machine.ShotLine("balance_" + lang + ".png") + machine.DumpLine("balance.json") +
           "tap-node continueBtn\nwait 1\n" + machine.ShotLine("after_" + lang + ".png") +
           machine.DumpLine("after.json");
}

TEST(RedPacket, ANewPlayerOpensTheFreePacketKeepsItAndTheServerAgreesOnTheBalance) {
    for (const std::string lang : {"CHINESESIMPLIFIED", "ENGLISH"}) {
        SCOPED_TRACE(lang);
        testsupport::RunningServer server;
        testsupport::TempDir dir;
        const e2e::GameMachine machine(dir.Path());
        const BackendSettings settings(dir.Path(), server.Root());
        std::vector<std::string> args = settings.Args(server.Root());
        args.insert(args.end(), {"--lang", lang});
        const e2e::GameResult run =
            machine.Play("cash", e2e::FirstRunScript(machine) + OpenTheFreePacket(machine, lang), args);
        ASSERT_EQ(run.status, 0) << run.errorText;

        const json account = StoredAccount(machine);
        ASSERT_TRUE(account.is_object());
        const int credited = account["totalCash"].get<int>();
        EXPECT_GT(credited, 0);
        EXPECT_EQ(account["redPkgCnt"], 1);
        EXPECT_FALSE(account["hasUnopenReward"].get<bool>());
        const std::string money = std::to_string(credited / 100) + "." + (credited % 100 < 10 ? "0" : "") +
                                  std::to_string(credited % 100) + "元";
        EXPECT_TRUE(e2e::ShowsText(machine.Dump("amount.json"), money)) << e2e::TextsOf(machine.Dump("amount.json"));
        EXPECT_TRUE(e2e::ShowsText(machine.Dump("balance.json"), money));
        EXPECT_TRUE(e2e::ShowsText(machine.Dump("after.json"), money)) << "the button shows the new balance";

        const std::optional<refserver::Account> stored =
            refserver::FindAccountByToken(*server.server->GetStorage().Acquire(), account["token"].get<std::string>());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->balance, credited) << "the game and the server agree";

        for (const char* shot : {"offer_", "amount_", "balance_", "after_"})
            e2e::ExpectScreenshot(machine.At(std::string(shot) + lang + ".png"));
        EXPECT_EQ(e2e::BrokenResourceLines(machine.Log()), "");
    }
}

TEST(RedPacket, WithoutAServerTheGamePlaysAndTheButtonSaysTheAccountIsBeingSetUp) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    // Nothing listens on the discard port of loopback.
    const BackendSettings settings(dir.Path(), "https://127.0.0.1:9/");
    std::vector<std::string> args = settings.Args("https://127.0.0.1:9/");
    args.insert(args.end(), {"--lang", "CHINESESIMPLIFIED"});
    const e2e::GameResult run = machine.Play(
        "down", e2e::FirstRunScript(machine) + "tap-node redBtn\nwait 0.3\n" + machine.DumpLine("tapped.json"), args);
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(machine.Dump("played.json")["tutorial"]["finished"], true);
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("tapped.json"), "账号初始化中，请稍后"))
        << e2e::TextsOf(machine.Dump("tapped.json"));
}

}  // namespace
