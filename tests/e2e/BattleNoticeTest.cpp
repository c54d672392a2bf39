// The battle heartbeat as a player meets it, against the reference server over real TLS: after the first red
// packet is kept, a heartbeat reports a robbery; the notice names the robber and the amount, and the balance the
// red-packet button shows is the server's.

#include "BackendRun.h"
#include "GameProcess.h"

#include "server/Accounts.h"
#include "server/Sqlite.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(BattleNotice, AHeartbeatRobberyAfterTheFirstPacketShowsTheNoticeAndTheServersBalance) {
    testsupport::RunningServer server([](refserver::ServerConfig& config) {
        // Heartbeats every second, and one robbery only.
        e2e::ServeHeartbeatsEvery(config, 1, 2);
        config.economy.battle.robChance = 1.0;
        config.economy.battle.robMinIntervalS = 3600;
    });
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::BackendSettings settings(dir.Path(), server.Root());
    std::vector<std::string> args = settings.Args();
    args.insert(args.end(), {"--lang", "CHINESESIMPLIFIED"});
    // After the tutorial (seed 7) the second row from the bottom is all 3s: its merge offers the free packet.
    const std::string script = e2e::FirstRunScript(machine) + "tap-cell 0 1\nwait 0.3\ntap-cell 0 1\n" +
                               e2e::Until("root/openRedPackageBtn") + "tap-node openRedPackageBtn\n" +
                               e2e::Until("Panel/okBtn") + "tap-node okBtn\n" + e2e::Until("Panel/Robber", 15) +
                               "wait 0.5\n" + machine.ShotLine("battle_notice.png") + machine.DumpLine("notice.json");
    const e2e::GameResult run = machine.Play("robbed", script, args);
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json account = e2e::StoredAccount(machine);
    ASSERT_TRUE(account.is_object());
    auto db = server.server->GetStorage().Acquire();
    const std::optional<refserver::Account> stored = refserver::FindAccountByToken(*db, account["token"].get<std::string>());
    ASSERT_TRUE(stored.has_value());
    refserver::Query robbery = db->Prepare("SELECT credit FROM revenge WHERE account_id = ?");
    robbery.Bind(1, stored->id);
    ASSERT_TRUE(robbery.Step()) << "the server robbed the player";
    const int robbed = static_cast<int>(robbery.Int(0));
    EXPECT_FALSE(robbery.Step()) << "once";

    const json notice = machine.Dump("notice.json");
    EXPECT_TRUE(e2e::ShowsText(notice, "趁你不在抢走了" + e2e::YuanText(robbed))) << e2e::TextsOf(notice);
    EXPECT_TRUE(e2e::ShowsText(notice, "通知"));
    EXPECT_TRUE(e2e::ShowsText(notice, e2e::YuanText(static_cast<int>(stored->balance))))
        << "the red-packet button shows the balance after the robbery: " << e2e::TextsOf(notice);
    e2e::ExpectScreenshot(machine.At("battle_notice.png"));
    EXPECT_EQ(e2e::BrokenResourceLines(machine.Log()), "");
}

}  // namespace
