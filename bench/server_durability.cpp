// An acknowledged credit is never lost with group commit: vantle-server runs as its own process on SQLite while
// players ask for and credit red packets as fast as they are answered; the server is SIGKILLed by its process id
// mid-load (`kills` times, evenly spread) and started again on the same file and port at once. At the end the
// database must hold every credit a player was told of, the ledger must add up to every balance, no balance may
// be below one a player was told, and no packet may be credited twice.
//   bench_server_durability [seconds=20] [players=64] [kills=3]
// Prints the figures and exits 0 when every check holds, 1 otherwise.
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "server/Storage.h"

#ifdef VANTLE_SCALE_OUT
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"
#endif

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef VANTLE_SCALE_OUT
namespace {

using namespace ThirdInnerSdk;
using Clock = std::chrono::steady_clock;

// The server process on one SQLite file; started again on the same port after a kill.
class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& dir) : dir_(dir) {}
    // The guard matters: kill with -1 signals every process the caller may signal, and -1 is what
    // pid_ holds when no server runs.
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Writes the config, forks and execs the server, then polls its output file until the line
    // naming the port appears. Answers false after 20 seconds or as soon as the child has exited.
    bool Start() {
        const std::filesystem::path& certs = testsupport::DevCerts();
        // port_ is 0 on the first start, which lets the system choose a free port. Later starts
        // write the port read from the first run's output, so the players' address stays valid
        // across kills.
        std::string config =
            R"({"listen":{"host":"127.0.0.1","port":)" + std::to_string(port_) +
            R"(,"threads":32,"keep_alive_max_count":100000,"max_connections_per_address":100000},)"
            R"("tls":{"cert":")" + (certs / "server.pem").string() + R"(","key":")" + (certs / "server.key").string() +
            R"("},"cipher":{"KEY":")" + testsupport::kKey + R"(","IV":")" + testsupport::kIv + R"("},"database":")" +
            Database().string() + R"(","remote_config":{"file":")" + VANTLE_SOURCE_DIR +
            R"(/server/android_config.json"},"log":{"requests":false},)"
            R"("accounts":{"starts_per_uuid_per_hour":0,"starts_per_address_per_hour":0},)"
            R"("reward":{"first_amount":500,"min_amount":20,"max_amount":80,"daily_max":0}})";
        std::filesystem::path file = dir_ / "vantle-server.json";
        testsupport::WriteFileText(file, config);
        ::chmod(file.c_str(), 0600);
        std::string output = (dir_ / "server.out").string();
        // The last run's output says "listening" too.
        std::filesystem::remove(output);
        pid_ = ::fork();
        if (pid_ == 0) {
            // main ignores SIGPIPE, and an ignored signal stays ignored across exec, so the child
            // puts the default back before it becomes the server.
            std::signal(SIGPIPE, SIG_DFL);
            int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(VANTLE_SERVER_BINARY, VANTLE_SERVER_BINARY, "--config", file.c_str(), "serve", nullptr);
            ::_exit(127);
        }
        static const std::regex listening("listening on https://[^/]*:([0-9]+)/");
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            std::string text = testsupport::ReadFileText(output);
            std::smatch match;
            if (std::regex_search(text, match, listening)) {
                port_ = std::stoi(match[1]);
                return true;
            }
            // WNOHANG makes this a poll. The child's id comes back once it has exited, for example
            // with 127 when exec failed, so a failed start need not wait out the deadline.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::fprintf(stderr, "bench_server_durability: the server did not start:\n%s\n",
                     testsupport::ReadFileText(output).c_str());
        pid_ = -1;
        return false;
    }
    // No goodbye, no flush: whatever was not durable when it died is gone.
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The process has been reaped and its id may be reused, so the destructor must not signal
        // it again.
        pid_ = -1;
    }
    // Waits for the exit after SIGTERM, so the server is gone before main opens the same database
    // file.
    void Stop() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }
    int Port() const { return port_; }
    std::filesystem::path Database() const { return dir_ / "durable.db"; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Written by one thread at a time: main during the account start, then the player's own thread,
// then main again after the join. That order is why there is no lock. main also uses one as the
// sum over all players.
struct Player {
    std::string token;
    int64_t accountId = 0;
    int64_t ackCount = 0, ackSum = 0;  // credits the player was told of
    int64_t toldTotal = 0;             // the highest balance a reply told it
    // unanswered and serverErrors are both parts of requests. A reply that cannot be decrypted or
    // parsed counts as unanswered too.
    int64_t requests = 0, unanswered = 0, serverErrors = 0;
    // Milliseconds, one entry for each request that got an HTTP response, readable or not.
    std::vector<double> latencies;
};

// One kept-alive TLS connection, checked against the development CA. Each player thread has its
// own and replaces it when a call fails.
class Client {
public:
    explicit Client(int port) : http_("127.0.0.1", port) {
        http_.set_ca_cert_path((testsupport::DevCerts() / "ca.pem").c_str());
        http_.enable_server_certificate_verification(true);
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        // Also bounds how long a player can wait on a silent server after the stop flag is set,
        // and so how long the join can take.
        http_.set_read_timeout(10);
        http_.set_connection_timeout(2);
    }
    // Serialises and encrypts the record, posts it with the player's token, then decrypts and
    // parses the reply. Answers nothing when no readable reply came. A package with an error code
    // is still returned, so callers must check for success, as Data does.
    template <class T>
    std::optional<HttpPackage> Call(Player& player, OPERATION op, const T& record) {
        std::string body = *AesUtil::encryptWithAES(testsupport::kKey, testsupport::kIv, WriteRecord(record));
        // The clock starts after the encryption and is read before the decryption, so the latency
        // covers the exchange and not this program's cipher work.
        auto sent = Clock::now();
        auto result = http_.Post(("/api/app/fc/" + std::string(OperationPath(op))).c_str(), {{"token", player.token}},
                                 body, "text/plain");
        ++player.requests;
        if (!result) {
            ++player.unanswered;  // the server was killed, or is not back yet
            return std::nullopt;
        }
        player.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        std::optional<std::string> plain = AesUtil::decryptWithAES(testsupport::kKey, testsupport::kIv, result->body);
        std::optional<HttpPackage> package = plain ? ParseRecord<HttpPackage>(*plain) : std::nullopt;
        if (!package) {
            ++player.unanswered;
            return std::nullopt;
        }
        // This code is inside the decrypted package, not the HTTP status. A single one makes the
        // whole run fail.
        if (package->code == 500) ++player.serverErrors;
        return package;
    }

private:
    httplib::SSLClient http_;
};

// Nothing if the call went unanswered, the package is not a success, or its data does not parse as
// T.
template <class T>
std::optional<T> Data(const std::optional<HttpPackage>& package) {
    if (!package || !package->IsSuccess()) return std::nullopt;
    return ParseRecord<T>(package->DataText());
}

// Shared by the player threads, but only for the progress line at each kill. The final checks use
// the counts kept per player.
std::atomic<int64_t> acknowledged{0};

// One player's load: ask for a packet, credit it, repeat. The stop flag is read only between
// rounds, so a round under way is finished and counted. A credit is counted only after its reply
// was decoded, so ackCount and ackSum never include one whose answer was cut off.
void Play(Player& player, int port, const std::atomic<bool>& stop) {
    auto client = std::make_unique<Client>(port);
    while (!stop.load()) {
        std::optional<HttpPackage> asked = client->Call(player, OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
        std::optional<HttpPackage> credited =
            asked ? client->Call(player, OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}) : std::nullopt;
        if (!asked || !credited) {
            // A fresh connection once the server listens again.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            client = std::make_unique<Client>(port);
            continue;
        }
        if (auto reply = Data<BaseResponseInfo>(credited)) {
            // A reply that credits nothing adds no acknowledgement, but the balance it tells still
            // counts below.
            if (reply->credit > 0) {
                ++player.ackCount;
                player.ackSum += reply->credit;
                acknowledged.fetch_add(1);
            }
            // The final balance may not be below this. The rule holds because the load only starts
            // accounts, asks for packets and credits them; it sends nothing meant to spend.
            player.toldTotal = std::max<int64_t>(player.toldTotal, reply->total);
        }
    }
}

// The first column of a query that yields one number.
int64_t One(refserver::Connection& db, const char* sql) {
    refserver::Query query = db.Prepare(sql);
    return query.RunForInt();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so such an argument ends up at the lower limit:
    // 4 seconds, 1 player or 1 kill.
    int seconds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
    int players = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    int kills = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // A request cut off by a kill must fail as a request, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared before the server and so destroyed after it: on an early return the process is
    // stopped before its folder's object goes.
    testsupport::TempDir dir;
    ServerProcess server(dir.Path());
    if (!server.Start()) return 1;
    std::printf("vantle-server on SQLite (%s), %d players, %d s, %d SIGKILLs\n", server.Database().c_str(), players,
                seconds, kills);

    // Sized once. The threads hold references to the elements, so the vector must not grow until
    // they are joined.
    std::vector<Player> all(static_cast<std::size_t>(players));
    for (int p = 0; p < players; ++p) {
        Player& player = all[std::size_t(p)];
        Client client(server.Port());
        // The text with the player's number differs for each player. The accounts are started one
        // by one before the clock runs, so no kill falls into this step.
        PostUserInfo user{"CN", "", "durable-" + std::to_string(p), "", 1, 100};
        auto settings = Data<UserAccountSettings>(client.Call(player, OPERATION::START_USER_ACCOUNT, user));
        if (!settings) {
            std::fprintf(stderr, "bench_server_durability: an account start failed\n");
            return 1;
        }
        player.token = settings->token;
        player.accountId = settings->id;
    }

    std::atomic<bool> stop{false};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    // player is itself a reference, so the capture reaches the element of all and stays valid
    // after this turn of the loop.
    for (Player& player : all) threads.emplace_back([&] { Play(player, server.Port(), stop); });
    bool restarted = true;
    for (int k = 1; k <= kills; ++k) {
        // Kill k falls at k / (kills + 1) of the run: with 20 seconds and 3 kills at 5, 10 and 15
        // seconds, which leaves load after the last restart. The times count from start, so a slow
        // restart does not push back the later kills.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(int64_t(seconds) * 1000 * k / (kills + 1)));
        int64_t told = acknowledged.load();
        pid_t pid = server.Pid();
        server.Kill();
        // Taken once the killed process is reaped, so the printed restart time runs from its death
        // until the new one is seen listening.
        double at = std::chrono::duration<double>(Clock::now() - start).count();
        bool listening = server.Start();
        restarted = restarted && listening;
        std::printf("t=%.1fs: SIGKILL to the server (pid %d), about %lld credits acknowledged so far; started again "
                    "in %.0f ms (pid %d): %s\n",
                    at, int(pid), static_cast<long long>(told),
                    1000.0 * (std::chrono::duration<double>(Clock::now() - start).count() - at), int(server.Pid()),
                    listening ? "listening" : "FAILED");
        if (!listening) break;
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    stop = true;
    // The players' figures may be read only after this.
    for (std::thread& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // After a failed restart pid_ is -1, and Stop would pass that to kill.
    if (restarted) server.Stop();

    Player total;
    for (const Player& p : all) {
        total.requests += p.requests;
        total.unanswered += p.unanswered;
        total.serverErrors += p.serverErrors;
        total.ackCount += p.ackCount;
        total.ackSum += p.ackSum;
        total.latencies.insert(total.latencies.end(), p.latencies.begin(), p.latencies.end());
    }
    std::sort(total.latencies.begin(), total.latencies.end());
    // Needs the sorted list. With 200 latencies, 0.99 picks index 198; the min keeps q = 1 inside
    // the list.
    auto percentile = [&](double q) {
        return total.latencies.empty() ? 0.0
                                       : total.latencies[std::min(total.latencies.size() - 1,
                                                                  std::size_t(q * double(total.latencies.size())))];
    };
    std::printf("requests %lld in %.1f s (%.0f/s): unanswered %lld, server errors %lld; p50 %.2f ms, p99 %.2f ms\n",
                static_cast<long long>(total.requests), elapsed, double(total.requests) / elapsed,
                static_cast<long long>(total.unanswered), static_cast<long long>(total.serverErrors), percentile(0.5),
                percentile(0.99));

    // The file as the last run left it, read with the server stopped.
    refserver::Storage storage(server.Database(), 1);
    refserver::Storage::Lease db = storage.Acquire();
    // Both count accounts, not credits.
    int64_t lost = 0, below = 0;
    for (const Player& p : all) {
        // An aggregate without GROUP BY yields one row even when nothing matches, so an account
        // without packets reads as count 0 and sum 0.
        refserver::Query packets = db->Prepare(
            "SELECT count(*), coalesce(sum(amount), 0), (SELECT balance FROM accounts WHERE id = ?) FROM ledger "
            "WHERE account_id = ? AND kind = 'red_packet'");
        packets.Bind(1, p.accountId).Bind(2, p.accountId);
        packets.Step();
        // More in the database than a player was told is an answer lost with the killed process; less is a loss.
        if (packets.Int(0) < p.ackCount || packets.Int(1) < p.ackSum) ++lost;
        if (packets.Int(2) < p.toldTotal) ++below;
    }
    int64_t mismatched = 0, ledgerSum = 0, balanceSum = 0;
    {
        // The left join keeps accounts without ledger rows at a total of 0, so a balance with
        // nothing behind it shows up as a difference. Rows of every kind are summed here, not just
        // red packets.
        refserver::Query money = db->Prepare(
            "SELECT a.balance, coalesce(l.total, 0) FROM accounts a LEFT JOIN "
            "(SELECT account_id, sum(amount) AS total FROM ledger GROUP BY account_id) l ON l.account_id = a.id");
        while (money.Step()) {
            balanceSum += money.Int(0);
            ledgerSum += money.Int(1);
            // Compared per account because the two grand totals can agree by chance: one account
            // 50 too high and another 50 too low cancel out.
            if (money.Int(0) != money.Int(1)) ++mismatched;
        }
    }
    // Compares two yes-or-no values: marked as credited, and exactly one ledger row. A marked
    // packet with 0 or 2 rows is counted, and so is an unmarked one with 1 row. An unmarked packet
    // with 2 rows is not, but the next query finds it.
    int64_t notOnce = One(*db,
                          "SELECT count(*) FROM red_packets p LEFT JOIN (SELECT ref, count(*) AS n FROM ledger WHERE "
                          "kind = 'red_packet' GROUP BY ref) l ON l.ref = p.id WHERE (p.credited = 1) != (coalesce(l.n, 0) = 1)");
    // Counts the packets concerned, not the surplus rows: one packet with three rows adds 1.
    int64_t twice = One(*db,
                        "SELECT count(*) FROM (SELECT ref FROM ledger WHERE kind = 'red_packet' GROUP BY ref "
                        "HAVING count(*) > 1)");
    int64_t stored = One(*db, "SELECT count(*) FROM ledger WHERE kind = 'red_packet'");
    std::printf("acknowledged credits %lld (%lld in hundredths); credited packets in the database %lld (%lld more: "
                "committed, their answers cut off by a kill)\n",
                static_cast<long long>(total.ackCount), static_cast<long long>(total.ackSum),
                static_cast<long long>(stored), static_cast<long long>(stored - total.ackCount));
    std::printf("accounts missing an acknowledged credit: %lld; balances below one a player was told: %lld\n",
                static_cast<long long>(lost), static_cast<long long>(below));
    std::printf("ledger %lld = balances %lld; accounts whose ledger differs: %lld\n", static_cast<long long>(ledgerSum),
                static_cast<long long>(balanceSum), static_cast<long long>(mismatched));
    std::printf("packets credited twice: %lld; packets whose credited mark and ledger row disagree: %lld\n",
                static_cast<long long>(twice), static_cast<long long>(notOnce));
    // At least one acknowledged credit is required, since with none the database checks would hold
    // without showing anything. Unanswered requests do not fail the run, because the kills cause
    // them.
    bool ok = restarted && total.ackCount > 0 && lost == 0 && below == 0 && mismatched == 0 && ledgerSum == balanceSum &&
              twice == 0 && notOnce == 0 && total.serverErrors == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

#else
// Exits with 1, so a build without the checks cannot be taken for a passed run.
int main() {
    std::fprintf(stderr, "bench_server_durability needs the test support (a build with VANTLE_TESTS on)\n");
    return 1;
}
#endif
