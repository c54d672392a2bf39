// Several server processes on one PostgreSQL database behind HAProxy under a mixed load of players (red packets,
// heartbeats that rob, honest and forged fights, withdrawals), one process SIGKILLed by its process id a third of
// the way through and started again 3 s later. At the end: every credit a player was told of is in the database,
// the ledger adds up to every balance, each credited packet is in the ledger once, and no forged fight paid.
//   bench_server_scale_out [seconds=60] [processes=3] [players=48]
// Prints the figures and exits 0 when every check holds, 1 otherwise.
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "server/Storage.h"

#ifdef VANTLE_SCALE_OUT
#include "support/ReferenceServer.h"
#include "support/ScaleOutRig.h"
#endif

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#ifdef VANTLE_SCALE_OUT
namespace {

using namespace ThirdInnerSdk;
using Clock = std::chrono::steady_clock;

// One player's tally. Only the player's own thread writes it while the load runs, and main reads
// it after the join, so it needs no lock. Requests is the sum of answered and unanswered, while
// serverErrors counts a part of answered.
struct Player {
    int64_t accountId = 0;
    int64_t creditedCount = 0;  // packets the player was told were credited
    int64_t creditedSum = 0;
    int64_t forgedPaid = 0;     // forged fights that were answered as a success
    int64_t requests = 0, answered = 0, unanswered = 0, serverErrors = 0;
    // Milliseconds, one entry per request, failed and timed-out ones included.
    std::vector<double> latencies;
};

class Client {
public:
    Client(int port, const std::filesystem::path& ca) : http_("127.0.0.1", port) {
        http_.set_ca_cert_path(ca.c_str());
        // The rig's CA file is the only trust root given, so a handshake with a certificate it
        // does not vouch for fails and the call counts as unanswered.
        http_.enable_server_certificate_verification(true);
        http_.set_keep_alive(true);
        // Without this a small body written after the headers can wait for a delayed
        // acknowledgement, and that wait would show up in the latencies.
        http_.set_tcp_nodelay(true);
        // Bounds the wait on a process that died holding a request, so the player's thread gets
        // back to its loop and sees that time is up.
        http_.set_read_timeout(10);
        http_.set_connection_timeout(5);
    }

    // Encrypts the record, posts it, then decrypts and parses the answer. Empty means that no
    // usable answer came; a refusal by the server still comes back as a package, so callers must
    // check IsSuccess or go through Data.
    template <class T>
    std::optional<HttpPackage> Call(Player& player, OPERATION op, const T& record) {
        std::string body = *AesUtil::encryptWithAES(testsupport::kKey, testsupport::kIv, WriteRecord(record));
        // The clock starts after the encryption and stops before the decryption, so the latency is
        // that of the HTTP exchange alone.
        auto sent = Clock::now();
        auto result = http_.Post(("/api/app/fc/" + std::string(OperationPath(op))).c_str(), {{"token", token}}, body, "text/plain");
        player.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++player.requests;
        if (!result || result->status >= 502) {
            ++player.unanswered;  // the killed process, or the balancer finding out
            return std::nullopt;
        }
        // A body that does not decrypt or parse counts as unanswered, because it told the player
        // nothing.
        std::optional<std::string> plain = AesUtil::decryptWithAES(testsupport::kKey, testsupport::kIv, result->body);
        std::optional<HttpPackage> package = plain ? ParseRecord<HttpPackage>(*plain) : std::nullopt;
        if (!package) {
            ++player.unanswered;
            return std::nullopt;
        }
        ++player.answered;
        // Counted on top of answered; a single one makes the whole run fail.
        if (package->code == 500) ++player.serverErrors;
        return package;
    }

    // Empty for the account start, then set by main before the player's thread begins.
    std::string token;

private:
    httplib::SSLClient http_;
};

// Merges three cases into an empty result: no answer, a refusal, and data that does not parse as
// T.
template <class T>
std::optional<T> Data(const std::optional<HttpPackage>& package) {
    if (!package || !package->IsSuccess()) return std::nullopt;
    return ParseRecord<T>(package->DataText());
}

// One player's thread. The deadline is looked at only between actions, so an action begun just
// before the end still runs to its last answer.
void Play(Player& player, Client& client, uint32_t seed, Clock::time_point end) {
    std::mt19937 random(seed);
    while (Clock::now() < end) {
        // Odds in eighths: three for a red packet, two for a fight, and one each for a heartbeat,
        // a revenge and a withdrawal.
        switch (random() % 8) {
            case 0:
            case 1:
            case 2: {
                client.Call(player, OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
                // The tally moves only when the answer arrives. A credit whose answer was lost is
                // stored but not tallied, so the tally is a lower bound for the database.
                if (auto reply = Data<BaseResponseInfo>(client.Call(player, OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}))) {
                    if (reply->credit > 0) {
                        ++player.creditedCount;
                        player.creditedSum += reply->credit;
                    }
                }
                break;
            }
            case 3: client.Call(player, OPERATION::BATTLE_HEART, BasePostInfo{100}); break;
            case 4:
            case 5: {
                auto group = Data<BattleInfos>(client.Call(player, OPERATION::BATTLE_INFOS, BasePostInfo{100}));
                if (!group || group->list.empty()) break;
                const BattleUserInfo& row = group->list[random() % group->list.size()];
                // A row whose result is not 1 counts as forged just by being sent. A row with
                // result 1 is forged half the time by asking one more than offered: for a credit
                // of 50 the honest claim is 50 and the forged one 51.
                bool forged = random() % 2 == 0 || row.result != 1;
                int32_t credit = row.credit + (forged && row.result == 1 ? 1 : 0);
                auto fought = client.Call(player, OPERATION::BATTLE_START, PostBattleStart{0, group->sig, credit, row.name, 100});
                // A refusal and a lost answer both leave the count alone; only a success shows
                // that a forged claim got through.
                if (forged && fought && fought->IsSuccess()) ++player.forgedPaid;
                break;
            }
            case 6: {
                auto revenge = Data<HistoryInfos>(client.Call(player, OPERATION::REVENGE_INFOS, PostBattleHistory{1, 100}));
                if (!revenge || revenge->list.empty()) break;
                const HistoryUserInfo& entry = revenge->list[0];
                // The credit is claimed only when backResult is 1 and is 0 otherwise. The answer
                // is ignored, so what a revenge does to the money is judged by the ledger check at
                // the end.
                client.Call(player, OPERATION::BATTLE_START,
                            PostBattleStart{2, 0, entry.backResult == 1 ? entry.backCredit : 0, entry.name, 100});
                break;
            }
            default:
                // The account id makes the pay account unique, such as pay-17 for account 17, so
                // no two players share one.
                client.Call(player, OPERATION::PERFORM_REDRAW, PostRedrawInfo{100, "pay-" + std::to_string(player.accountId), "", "n"});
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to the minimum. Even at 10 s there is load
    // on all sides of the kill: it comes at 3 s, the restart at 6 s, and about 4 s remain.
    int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
    // At least two, so that another process is left to answer while one is down.
    int processes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 3;
    int players = argc > 3 ? std::max(1, std::atoi(argv[3])) : 48;
    std::unique_ptr<ScaleOutRig> rig;
    try {
        // The raw strings join into one fragment that begins with a comma and has no outer braces,
        // so it fits only behind another member of a JSON object.
        rig = std::make_unique<ScaleOutRig>(
            processes, R"(,"reward":{"first_amount":500,"min_amount":20,"max_amount":80,"daily_max":0},)"
                       R"("redraw":{"threshold":2000},"battle":{"rob_chance":0.3,"rob_min_interval_s":0,)"
                       R"("day_count":10000,"win_chance":0.6})");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server_scale_out: %s\n", e.what());
        return 1;
    }
    std::printf("%d server processes on PostgreSQL behind HAProxy (port %d), %d players, %d s\n", processes,
                rig->Port(), players, seconds);

    // Sized once and never resized, because the threads keep references to its elements.
    std::vector<Player> all(static_cast<std::size_t>(players));
    std::vector<std::unique_ptr<Client>> clients;
    for (int p = 0; p < players; ++p) {
        clients.push_back(std::make_unique<Client>(rig->Port(), rig->CaFile()));
        PostUserInfo user{"CN", "", "scale-" + std::to_string(p), "", 1, 100};
        auto settings = Data<UserAccountSettings>(clients.back()->Call(all[std::size_t(p)], OPERATION::START_USER_ACCOUNT, user));
        // No thread runs yet, so returning here leaves nothing to join.
        if (!settings) {
            std::fprintf(stderr, "bench_server_scale_out: an account start failed\n");
            return 1;
        }
        clients.back()->token = settings->token;
        all[std::size_t(p)].accountId = settings->id;
    }

    auto start = Clock::now(), end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int p = 0; p < players; ++p) {
        // The index is captured by value since the loop goes on changing it. Each player gets a
        // seed of its own, so the players do not act in step.
        threads.emplace_back([&, p] { Play(all[std::size_t(p)], *clients[std::size_t(p)], uint32_t(1000 + p), end); });
    }
    // A third of the way: one process dies mid-transaction, with no warning, and comes back 3 s later.
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds / 3));
    // Read before the kill, because after the restart the same slot gives the new process id.
    pid_t killed = rig->Pid(1);
    rig->Kill(1);
    std::printf("t=%ds: SIGKILL to server process 1 (pid %d)\n", seconds / 3, int(killed));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // A failed restart does not stop the load; it is remembered and fails the verdict.
    bool restarted = rig->Restart(1);
    std::printf("t=%ds: server process 1 started again (pid %d): %s\n", seconds / 3 + 3, int(rig->Pid(1)),
                restarted ? "listening" : "FAILED");
    // The tallies and the database may be read only after this, when no player can send or count
    // anything more.
    for (std::thread& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    Player total;
    for (const Player& p : all) {
        total.requests += p.requests;
        total.answered += p.answered;
        total.unanswered += p.unanswered;
        total.serverErrors += p.serverErrors;
        total.creditedCount += p.creditedCount;
        total.creditedSum += p.creditedSum;
        total.forgedPaid += p.forgedPaid;
        total.latencies.insert(total.latencies.end(), p.latencies.begin(), p.latencies.end());
    }
    std::sort(total.latencies.begin(), total.latencies.end());
    // Takes the element at the truncated position q * n: with 250 latencies p99 is index 247. The
    // clamp keeps a q of 1 inside the list.
    auto percentile = [&](double q) {
        return total.latencies.empty() ? 0.0
                                       : total.latencies[std::min(total.latencies.size() - 1,
                                                                  std::size_t(q * double(total.latencies.size())))];
    };
    std::printf("requests %lld in %.1f s (%.0f/s): answered %lld, unanswered %lld, server errors %lld; p50 %.2f ms, "
                "p99 %.2f ms\n",
                static_cast<long long>(total.requests), elapsed, double(total.requests) / elapsed,
                static_cast<long long>(total.answered), static_cast<long long>(total.unanswered),
                static_cast<long long>(total.serverErrors), percentile(0.5), percentile(0.99));

    // The database, read once every process has settled.
    refserver::Storage storage(refserver::Storage::Target{{}, rig->Database()}, 1);
    refserver::Storage::Lease db = storage.Acquire();
    // lostCredits counts accounts, not credits.
    int64_t lostCredits = 0, mismatched = 0, ledgerSum = 0, balanceSum = 0, packetsNotOnce = 0;
    for (const Player& p : all) {
        // The sum over no rows is NULL, so coalesce gives 0 for a player without packets. Only red
        // packets are compared, as the players tally nothing else.
        refserver::Query packets = db->Prepare(
            "SELECT count(*), coalesce(sum(amount), 0) FROM ledger WHERE account_id = ? AND kind = 'red_packet'");
        packets.Bind(1, p.accountId);
        packets.Step();
        // More in the database than a player was told is an answer lost with the killed process; less is a loss.
        if (packets.Int(0) < p.creditedCount || packets.Int(1) < p.creditedSum) ++lostCredits;
    }
    {
        refserver::Query money = db->Prepare(
            "SELECT a.balance, (SELECT coalesce(sum(amount), 0) FROM ledger l WHERE l.account_id = a.id) FROM accounts a");
        while (money.Step()) {
            balanceSum += money.Int(0);
            ledgerSum += money.Int(1);
            // Compared per account because the totals can hide an error: 10 too much on one
            // account and 10 too little on another still add up.
            if (money.Int(0) != money.Int(1)) ++mismatched;
        }
    }
    {
        // Finds both faults at once: no ledger row for a credited packet, and two or more rows for
        // the same one.
        refserver::Query once = db->Prepare(
            "SELECT count(*) FROM red_packets p WHERE p.credited = 1 AND "
            "(SELECT count(*) FROM ledger l WHERE l.kind = 'red_packet' AND l.ref = p.id) != 1");
        once.Step();
        packetsNotOnce = once.Int(0);
    }
    int64_t stored = 0;
    {
        refserver::Query count = db->Prepare("SELECT count(*) FROM ledger WHERE kind = 'red_packet'");
        count.Step();
        stored = count.Int(0);
    }
    std::printf("acknowledged credits %lld (%lld in hundredths); credited packets in the database %lld\n",
                static_cast<long long>(total.creditedCount), static_cast<long long>(total.creditedSum),
                static_cast<long long>(stored));
    std::printf("accounts missing an acknowledged credit: %lld\n", static_cast<long long>(lostCredits));
    std::printf("ledger %lld = balances %lld; accounts whose ledger differs: %lld\n", static_cast<long long>(ledgerSum),
                static_cast<long long>(balanceSum), static_cast<long long>(mismatched));
    std::printf("credited packets not in the ledger exactly once: %lld; forged fights paid: %lld\n",
                static_cast<long long>(packetsNotOnce), static_cast<long long>(total.forgedPaid));
    // Unanswered requests are left out, since the kill is expected to cause some.
    bool ok = restarted && lostCredits == 0 && mismatched == 0 && ledgerSum == balanceSum && packetsNotOnce == 0 &&
              total.forgedPaid == 0 && total.serverErrors == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

#else
int main() {
    // The program still builds without the test support but exits 1, so a run that checked nothing
    // cannot count as a pass.
    std::fprintf(stderr, "bench_server_scale_out needs the test support (a build with VANTLE_TESTS on)\n");
    return 1;
}
#endif
