// Cash rewards as a new player meets them, against the reference server over real TLS: the tutorial, a merge
// that offers the free first packet, the amount the server decided, keeping it, the balance dialog; and the
// game's stored balance agrees with the server's database. A server that is not there leaves the game playable.

#include "BackendRun.h"
#include "GameProcess.h"

#include "server/Accounts.h"
#include "server/Admin.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>
#include <string>

namespace {

using nlohmann::json;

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
        const e2e::BackendSettings settings(dir.Path(), server.Root());
        std::vector<std::string> args = settings.Args();
        args.insert(args.end(), {"--lang", lang});
        const e2e::GameResult run =
            machine.Play("cash", e2e::FirstRunScript(machine) + OpenTheFreePacket(machine, lang), args);
        ASSERT_EQ(run.status, 0) << run.errorText;

        const json account = e2e::StoredAccount(machine);
        ASSERT_TRUE(account.is_object());
        const int credited = account["totalCash"].get<int>();
        EXPECT_GT(credited, 0);
        EXPECT_EQ(account["redPkgCnt"], 1);
        EXPECT_FALSE(account["hasUnopenReward"].get<bool>());
        const std::string money = e2e::YuanText(credited);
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

// The id of the newest withdrawal in the operator's listing (its first column), or "" when there is none.
std::string NewestWithdrawal(const refserver::ServerConfig& config) {
    std::ostringstream out, err;
    if (refserver::RunAdmin(config, {"list-withdrawals"}, out, err) != 0) return "";
    std::istringstream lines(out.str());
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    return row.substr(0, row.find('\t'));
}

// A packet worth more than twice the (low) threshold, then the withdrawal typed into the form, its review, the operator
// paying it, and the history on the next start; the game's record and the server's balance agree at the end.
TEST(RedPacket, AWithdrawalIsTypedInReviewedPaidAndListed) {
    testsupport::RunningServer server([](refserver::ServerConfig& config) {
        config.economy.reward.firstAmount = 250;  // enough left after one withdrawal to ask for the next
        config.economy.redraw.threshold = 100;
    });
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::BackendSettings settings(dir.Path(), server.Root());
    std::vector<std::string> args = settings.Args();
    args.insert(args.end(), {"--lang", "CHINESESIMPLIFIED"});
    const std::string withdraw =
        "tap-cell 0 1\nwait 0.3\ntap-cell 0 1\n" + e2e::Until("root/openRedPackageBtn", 5) +
        "tap-node openRedPackageBtn\n" + e2e::Until("Panel/okBtn", 5) + "tap-node okBtn\n" +
        e2e::Until("Panel/withdrawBtn", 5) + "tap-node withdrawBtn\n" + e2e::Until("Panel/zfbIF", 5) +
        "tap-node zfbIF\ntype pay@example.org\ntap-node contactIF\ntype 13800000000\ntap-node nameIF\ntype 李雷\n" +
        machine.DumpLine("form.json") + "tap-node Panel/continueBtn\n" + e2e::Until("Panel/BtnOk", 5) +
        machine.DumpLine("confirm.json") + "tap-node BtnOk\n" + machine.DumpLine("sent.json") +
        // The reply (status 1, under review, and the server's own text) comes back over loopback within a second.
        "wait 1\n" + machine.DumpLine("replied.json") + "tap-node redBtn\n" + e2e::Until("Panel/withdrawBtn", 5) + "tap-node withdrawBtn\n" +
        e2e::Until("Panel/hintTxt2", 5) + machine.DumpLine("review.json");
    const e2e::GameResult run = machine.Play("withdraw", e2e::FirstRunScript(machine) + withdraw, args);
    ASSERT_EQ(run.status, 0) << run.errorText;

    EXPECT_TRUE(e2e::ShowsText(machine.Dump("form.json"), "恭喜提现1元")) << e2e::TextsOf(machine.Dump("form.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("form.json"), "李雷")) << "typed text shows in the field";
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("confirm.json"), "一台手机只可绑定一个支付宝账号"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("sent.json"), "提现成功,正在审核中")) << "the toast before any reply";
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("replied.json"), "提现申请已提交，正在审核中"))
        << e2e::TextsOf(machine.Dump("replied.json"));
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("review.json"), "你有一笔1元提现正在审核处理中"))
        << e2e::TextsOf(machine.Dump("review.json"));
    const std::filesystem::path analytics = machine.Data() / "analytics.log";
    const std::string reported = std::filesystem::exists(analytics) ? testsupport::ReadFileText(analytics) : "";
    EXPECT_NE(reported.find("RED_REDRAW_SEND"), std::string::npos) << "the withdrawal is reported";
    for (const char* secret : {"pay@example.org", "13800000000", "李雷"}) {
        EXPECT_EQ(machine.Log().find(secret), std::string::npos) << secret << " reached the game's log";
        EXPECT_EQ(reported.find(secret), std::string::npos) << secret << " reached analytics";
    }

    // The operator pays it; the next start shows it in the history.
    const std::string id = NewestWithdrawal(server.config);
    ASSERT_FALSE(id.empty());
    std::ostringstream out, err;
    ASSERT_EQ(refserver::RunAdmin(server.config, {"finish", id}, out, err), 0) << err.str();
    const std::string history = e2e::Until("btnRedPackage", 10) + "tap-node btnRedPackage\n" +
                                e2e::Until("Panel/historyBtn", 5) + "tap-node historyBtn\n" +
                                e2e::Until("Card/orderTxt", 5) + machine.DumpLine("history.json");
    const e2e::GameResult again = machine.Play("history", history, args);
    ASSERT_EQ(again.status, 0) << again.errorText;
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("history.json"), "订单号：")) << e2e::TextsOf(machine.Dump("history.json"));

    const json account = e2e::StoredAccount(machine);
    ASSERT_TRUE(account.is_object());
    EXPECT_EQ(account["status"], 2) << "finished";
    EXPECT_EQ(account["alipay"], "pay@example.org");
    EXPECT_EQ(account["totalCash"], 150) << "2.50 credited, 1.00 withdrawn";
    const std::optional<refserver::Account> stored =
        refserver::FindAccountByToken(*server.server->GetStorage().Acquire(), account["token"].get<std::string>());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->balance, account["totalCash"].get<int>()) << "the game and the server agree";
    const auto mode = std::filesystem::status(machine.Data() / "systemPrefs.json").permissions();
    EXPECT_EQ(mode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the record with the payment account is the player's alone";
}

TEST(RedPacket, WithoutAServerTheGamePlaysAndTheButtonSaysTheAccountIsBeingSetUp) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    // Nothing listens on the discard port of loopback.
    const e2e::BackendSettings settings(dir.Path(), "https://127.0.0.1:9/");
    std::vector<std::string> args = settings.Args();
    args.insert(args.end(), {"--lang", "CHINESESIMPLIFIED"});
    const e2e::GameResult run = machine.Play(
        "down", e2e::FirstRunScript(machine) + "tap-node redBtn\nwait 0.3\n" + machine.DumpLine("tapped.json"), args);
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(machine.Dump("played.json")["tutorial"]["finished"], true);
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("tapped.json"), "账号初始化中，请稍后"))
        << e2e::TextsOf(machine.Dump("tapped.json"));
}

}  // namespace
