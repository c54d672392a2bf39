// Battles as a player meets them, against the reference server over real TLS: from the home screen the player
// robs the first opponent, watches the duel and sees the amount won; the balance on the red-packet button and in
// the server's database rise by exactly that row's credit. The next heartbeat reports a robbery: its notice opens
// the battle screen on the revenge page, which lists the robber, and fighting back wins the amount back. The history
// lists both fights.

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

TEST(Battle, ARobAHeartbeatRobberyAndAFightBackSettleWithTheServer) {
    testsupport::RunningServer server([](refserver::ServerConfig& config) {
        // The first heartbeat (at home, balance 0) is quiet; the next one, 20 s later and so well after the rob has
        // been settled and its result dismissed, even on a busy machine, robs once.
        e2e::ServeHeartbeatsEvery(config, 20, 21);
        config.economy.battle.winChance = 1.0;
        config.economy.battle.revengeWinChance = 1.0;
        config.economy.battle.robChance = 1.0;
        config.economy.battle.robMinIntervalS = 3600;
    });
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::BackendSettings settings(dir.Path(), server.Root());
    std::vector<std::string> args = settings.Args();
    args.insert(args.end(), {"--lang", "CHINESESIMPLIFIED"});
    ASSERT_TRUE(e2e::FinishTutorial(machine));

    // The next start opens the home screen.
    const std::string script =
        e2e::Until("btnBattle") + "wait 1.5\ntap-node btnBattle\n" + e2e::Until("Item0/btnBattle", 8) +
        machine.ShotLine("battle_main.png") + machine.DumpLine("main.json") + "tap-node Item0/btnBattle\n" +
        e2e::Until("btnPause", 8) + machine.ShotLine("battle_duel.png") + "tap-node btnPause\n" +
        e2e::Until("Panel/BtnOk", 8) + machine.ShotLine("battle_won.png") + machine.DumpLine("won.json") +
        "tap-node BtnOk\nwait 0.5\n" + machine.DumpLine("robbed_one.json") +
        // The robbery's notice; its confirm opens the battle screen on the revenge page, which lists the robber.
        e2e::Until("Panel/Robber", 25) + machine.DumpLine("notice.json") + "tap-node BtnOk\n" +
        e2e::Until("recordList/Viewport/Content/Item0/btnBattle", 8) +
        machine.ShotLine("battle_revenge.png") + machine.DumpLine("revenge.json") + "tap-node Item0/btnBattle\n" +
        e2e::Until("btnPause", 8) + "tap-node btnPause\n" + e2e::Until("Panel/BtnOk", 8) +
        machine.DumpLine("won_back.json") + "tap-node BtnOk\nwait 0.5\n" + machine.DumpLine("after.json") +
        "tap-node btnHistory\nwait 1.2\n" + machine.ShotLine("battle_history.png") + machine.DumpLine("history.json");
    const e2e::GameResult run = machine.Play("battles", script, args);
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json account = e2e::StoredAccount(machine);
    ASSERT_TRUE(account.is_object());
    auto db = server.server->GetStorage().Acquire();
    const std::optional<refserver::Account> stored = refserver::FindAccountByToken(*db, account["token"].get<std::string>());
    ASSERT_TRUE(stored.has_value());
    refserver::Query row = db->Prepare(
        "SELECT r.credit, r.name, r.fought FROM battle_rows r JOIN battle_groups g ON r.group_id = g.id "
        "WHERE g.account_id = ? AND r.slot = 0");
    row.Bind(1, stored->id);
    ASSERT_TRUE(row.Step()) << "the player was given a group";
    const int credit = static_cast<int>(row.Int(0));
    EXPECT_EQ(row.Int(2), 1) << "the first row was fought";
    refserver::Query robbery = db->Prepare("SELECT credit, fought_back FROM revenge WHERE account_id = ?");
    robbery.Bind(1, stored->id);
    ASSERT_TRUE(robbery.Step()) << "the server robbed the player";
    const int robbed = static_cast<int>(robbery.Int(0));
    EXPECT_EQ(robbery.Int(1), 1) << "and the player fought back";

    EXPECT_TRUE(e2e::ShowsText(machine.Dump("main.json"), "今日剩余抢夺次数:5")) << e2e::TextsOf(machine.Dump("main.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("won.json"), "+" + e2e::YuanText(credit))) << e2e::TextsOf(machine.Dump("won.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("robbed_one.json"), e2e::YuanText(credit)))
        << "the red-packet button shows the row's credit on a balance of 0: " << e2e::TextsOf(machine.Dump("robbed_one.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("robbed_one.json"), "抢夺成功")) << "the row says it was robbed";
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("notice.json"), e2e::YuanText(credit - robbed)));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("revenge.json"), "-" + e2e::YuanText(robbed)));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("won_back.json"), "+" + e2e::YuanText(robbed)));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("after.json"), "已抢回")) << e2e::TextsOf(machine.Dump("after.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("after.json"), e2e::YuanText(credit)));
    EXPECT_EQ(stored->balance, credit) << "the server agrees: robbed and won back";
    const json history = machine.Dump("history.json");
    EXPECT_TRUE(e2e::ShowsText(history, "累计成功抢夺2次")) << e2e::TextsOf(history);
    EXPECT_TRUE(e2e::ShowsText(history, "+" + e2e::YuanText(credit)));
    EXPECT_TRUE(e2e::ShowsText(history, "+" + e2e::YuanText(robbed)));

    for (const char* shot : {"battle_main.png", "battle_duel.png", "battle_won.png", "battle_revenge.png", "battle_history.png"})
        e2e::ExpectScreenshot(machine.At(shot));
    EXPECT_EQ(e2e::BrokenResourceLines(machine.Log()), "");
}

}  // namespace
