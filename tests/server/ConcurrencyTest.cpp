// Money under concurrent load over TLS: a pending packet is credited once however many ask at once, and
// after a mixed load the ledger still adds up to every balance.
#include "ServerTestSupport.h"

#include "server/Rules.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

// Loads a running server from many client threads and then reads its storage directly to see
// whether the money still adds up. The first test lets 24 callers with the same token race for one
// pending packet; the second sends random requests from 24 threads, three to a player. Each thread
// makes its own client, and results are shared only through atomics or a vector slot of the
// thread's own. The joins must come before the checks, which read those results and the storage
// without further locking.
TEST(Concurrency, ManySimultaneousCreditsOfOnePacketCreditItOnce) {
    RunningServer running([](refserver::ServerConfig& config) {
        // Fewer server threads than the 24 callers, so some requests overlap while others come
        // after the packet has been credited; both must answer without a second credit.
        config.threads = 16;
        config.economy.reward.firstAmount = 777;
    });
    TestClient owner(running.Port());
    owner.Start("one-packet");
    ASSERT_TRUE(owner.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}).package);

    constexpr int kCallers = 24;
    // The -1 stays where no successful reply came, and the check for 0 or 777 below rejects it. A
    // failed request therefore cannot pass as a caller who merely came too late.
    std::vector<int32_t> credits(kCallers, -1);
    std::vector<std::thread> callers;
    std::atomic<int> ready{0};
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            TestClient client(running.Port());
            client.token = owner.token;
            // A starting line: each caller counts itself in and then spins until all 24 are there,
            // so the requests go out as close together as possible.
            ready.fetch_add(1);
            while (ready.load() < kCallers) std::this_thread::yield();
            TestClient::Reply reply = client.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"});
            if (reply.package && reply.package->IsSuccess()) credits[std::size_t(i)] = DataOf<BaseResponseInfo>(*reply.package).credit;
        });
    }
    for (std::thread& caller : callers) caller.join();

    int credited = 0;
    for (int32_t credit : credits) {
        EXPECT_TRUE(credit == 0 || credit == 777) << credit;
        if (credit == 777) ++credited;
    }
    EXPECT_EQ(credited, 1);
    refserver::Storage& storage = running.server->GetStorage();
    MoneyCheck money = CheckMoney(storage);
    EXPECT_EQ(money.balanceSum, 777);
    EXPECT_EQ(money.ledgerSum, 777);
    EXPECT_EQ(CountRows(storage, "ledger"), 1);
}

TEST(Concurrency, TheLedgerAddsUpToTheBalancesAfterAMixedLoad) {
    RunningServer running([](refserver::ServerConfig& config) {
        config.threads = 32;  // every open connection holds a server thread: more threads than connections
        config.economy.reward = {200, 20, 80, 0};
        config.economy.redraw.threshold = 300;
        config.economy.battle.robChance = 0.3;
        config.economy.battle.robMinIntervalS = 0;
        // Far above the 120 requests that a player's three threads send in all, so the daily limit
        // never cuts the battles short.
        config.economy.battle.dayCount = 1000;
        config.economy.battle.winChance = 0.7;
    });
    constexpr int kPlayers = 8;
    constexpr int kThreadsPerPlayer = 3;
    constexpr int kRequestsPerThread = 40;
    std::vector<std::string> tokens;
    for (int p = 0; p < kPlayers; ++p) {
        // Lives for one round only, so that these connections do not add to the 24 that the load
        // itself opens against 32 server threads.
        TestClient client(running.Port());
        tokens.push_back(client.Start("mixed-" + std::to_string(p)));
    }

    std::atomic<int> answered{0}, serverErrors{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p) {
        for (int t = 0; t < kThreadsPerPlayer; ++t) {
            threads.emplace_back([&, p, t] {
                // A fixed seed for each thread, from 0 to 702 and never the same twice, repeats
                // its draws on every run; only the interleaving differs.
                std::mt19937 random(uint32_t(p * 100 + t));
                TestClient client(running.Port());
                client.token = tokens[std::size_t(p)];
                for (int i = 0; i < kRequestsPerThread; ++i) {
                    TestClient::Reply reply;
                    switch (random() % 7) {
                        case 0:
                        case 1: reply = client.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}); break;
                        case 2: reply = client.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}); break;
                        case 3: reply = client.Call(OPERATION::BATTLE_HEART, BasePostInfo{100}); break;
                        case 4: {
                            reply = client.Call(OPERATION::BATTLE_INFOS, BasePostInfo{100});
                            // Leaves the switch, not the loop, so the failed reply is still
                            // counted below.
                            if (!reply.package || !reply.package->IsSuccess()) break;
                            BattleInfos group = DataOf<BattleInfos>(*reply.package);
                            const BattleUserInfo& row = group.list[random() % group.list.size()];
                            // Honest or not, concurrently: some of these are refused, none may break the money.
                            reply = client.Call(OPERATION::BATTLE_START,
                                                PostBattleStart{0, group.sig, row.credit + int32_t(random() % 2), row.name, 100});
                            break;
                        }
                        case 5: {
                            reply = client.Call(OPERATION::REVENGE_INFOS, PostBattleHistory{1, 100});
                            if (!reply.package || !reply.package->IsSuccess()) break;
                            HistoryInfos revenge = DataOf<HistoryInfos>(*reply.package);
                            if (revenge.list.empty()) break;
                            // Another thread of the same player may fight this entry back first;
                            // the request is then refused, which the test allows.
                            const HistoryUserInfo& entry = revenge.list[0];
                            reply = client.Call(OPERATION::BATTLE_START,
                                                PostBattleStart{2, 0, entry.backResult == 1 ? entry.backCredit : 0, entry.name, 100});
                            break;
                        }
                        default:
                            reply = client.Call(OPERATION::PERFORM_REDRAW, PostRedrawInfo{100, "p" + std::to_string(p), "", "n"});
                    }
                    // Counts once per round even where a round made two calls, since only the last
                    // reply is looked at: 8 * 3 * 40 gives the 960 expected below. A status of 0
                    // counts as no answer.
                    if (reply.httpStatus != 0) answered.fetch_add(1);
                    // Refusals are expected under this load; only server errors count against it.
                    if (reply.package && reply.package->code == refserver::kCodeServerError) serverErrors.fetch_add(1);
                }
            });
        }
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(answered.load(), kPlayers * kThreadsPerPlayer * kRequestsPerThread);
    EXPECT_EQ(serverErrors.load(), 0);
    refserver::Storage& storage = running.server->GetStorage();
    MoneyCheck money = CheckMoney(storage);
    // Needed besides the equal sums: one account 5 too high and another 5 too low would cancel out
    // in the totals.
    EXPECT_EQ(money.mismatchedAccounts, 0);
    EXPECT_EQ(money.negativeBalances, 0);
    EXPECT_EQ(money.ledgerSum, money.balanceSum);
    // Guards against an empty run, in which the sums would agree at 0.
    EXPECT_GT(CountRows(storage, "ledger"), 0);
    // Every packet credited at most once, and every credited one is in the ledger.
    refserver::Storage::Lease db = storage.Acquire();
    // Counts credited packets whose ledger rows are not exactly one, so it catches a packet booked
    // twice as well as one marked credited without a booking.
    refserver::Query packets = db->Prepare(
        "SELECT count(*) FROM red_packets p WHERE p.credited = 1 AND "
        "(SELECT count(*) FROM ledger l WHERE l.kind = 'red_packet' AND l.ref = p.id) != 1");
    ASSERT_TRUE(packets.Step());
    EXPECT_EQ(packets.Int(0), 0);
}

}  // namespace
}  // namespace servertest
