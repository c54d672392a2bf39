// A player's latency on the reference server while a crowd holds connections on loopback:
//   none            no crowd (the baseline)
//   slow_tls        TLS up, then one byte of a request head every second
//   slow_tcp        TCP only, one byte of a TLS handshake every second
//   idle_keepalive  one answered request each, then silence
// The server has 4 workers and deadlines far away, so only its event-driven connections keep the player answered.
// Each case measures the player's BATTLE_HEART requests for 3 seconds; everything stays on 127.0.0.1.
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "engine/core/Log.h"
#include "server/BackendServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ThirdInnerSdk;
using Clock = std::chrono::steady_clock;

// Used both in the server's configuration and for the requests made here; the two sides must agree
// or no request can be read.
constexpr const char* kKey = "VantlePuzzle14";
constexpr const char* kIv = "VantleVeskoIV016";
// The values travel as the benchmark's first integer argument and are cast back in SlowClients.
enum Crowd { kNone, kSlowTls, kSlowTcp, kIdleKeepAlive };

// Ends with the blank line, so it is a whole request and gets its answer.
const std::string kConfigRequest =
    "GET /admin/main/VantlePuzzle/android/android_config.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// Leaves out the blank line that ends a head, so the server goes on waiting for the rest.
const std::string kSlowHead = "POST /api/app/fc/award/wheel HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Android Client\r\n";

// The one server that all cases share, with its certificates and database in a temporary folder,
// and the TLS context the crowd connects with.
struct SlowServer {
    std::filesystem::path dir;
    std::unique_ptr<refserver::BackendServer> server;
    SSL_CTX* client = nullptr;

    SlowServer() {
        // Writing to a connection the server has closed would otherwise end the program, as
        // SSL_write has no flag to hold the signal back.
        std::signal(SIGPIPE, SIG_IGN);
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            // Both ends of every connection live in this process, so a crowd of 2000 takes over
            // 4000 descriptors, more than a usual soft limit.
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        char pattern[] = "/tmp/vantle-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::string command = std::string("'") + VANTLE_SOURCE_DIR + "/server/make-dev-certs.sh' '" +
                              (dir / "certs").string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        refserver::ServerConfig config;
        // Port 0 lets the system pick a free one; Port() tells which.
        config.port = 0;
        config.threads = 4;
        config.handshakeTimeoutS = config.headTimeoutS = config.keepAliveTimeoutS = 600;
        config.maxConnectionsPerAddress = 100000;
        config.certFile = dir / "certs/server.pem";
        config.keyFile = dir / "certs/server.key";
        config.KEY = kKey;
        config.IV = kIv;
        config.database = dir / "bench.db";
        config.logRequests = false;
        config.remoteConfigFile = std::filesystem::path(VANTLE_SOURCE_DIR) / "server/android_config.json";
        config.economy.battle.robChance = 0.0;
        engine::Log::SetEchoToStderr(false);
        server = std::make_unique<refserver::BackendServer>(config);
        std::string error;
        if (!server->Open(&error)) {
            std::fprintf(stderr, "bench_server_slow_clients: %s\n", error.c_str());
            std::abort();
        }
        server->RunInBackground();
        client = SSL_CTX_new(TLS_client_method());
        // In a full TLS 1.2 handshake the server's message is the last, so SSL_connect returns
        // when both sides are done. In TLS 1.3 the client finishes first and could count a member
        // the server has not yet accepted.
        SSL_CTX_set_max_proto_version(client, TLS1_2_VERSION);
        SSL_CTX_set_verify(client, SSL_VERIFY_NONE, nullptr);
    }
    ~SlowServer() {
        // The server goes before its folder, since its database lies in there.
        server->Stop();
        server.reset();
        SSL_CTX_free(client);
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Built at the first call and kept until the program exits, so the certificates and the server are
// set up once.
SlowServer& Server() {
    static SlowServer server;
    return server;
}

// One connection of the crowd.
struct Member {
    int fd = -1;
    SSL* ssl = nullptr;
    // SSL_set_fd leaves the socket's ownership with the caller, so it is closed here, after the
    // SSL object that uses it.
    ~Member() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
    }
    // Goes only as far as the kind of crowd needs. After a failure the half-open member is cleaned
    // up by its destructor.
    bool Open(int port, Crowd kind) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A handshake that gets no reply fails after 20 s instead of holding its opener thread
        // forever.
        timeval timeout{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
        // ssl stays null here, which is how Dribble knows to send the byte over plain TCP.
        if (kind == kSlowTcp) return true;
        ssl = SSL_new(Server().client);
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) != 1) return false;
        if (kind != kIdleKeepAlive) return true;
        SSL_write(ssl, kConfigRequest.data(), int(kConfigRequest.size()));
        char buffer[8192];
        return SSL_read(ssl, buffer, sizeof buffer) > 0;  // the answer's head, at least
    }
    void Dribble(char byte) {
        if (ssl) {
            SSL_write(ssl, &byte, 1);
        } else {
            ::send(fd, &byte, 1, MSG_NOSIGNAL);
        }
        // OpenSSL's error queue belongs to the thread, and the player's client runs on this same
        // thread; an error left by a member could be taken for the player's.
        ERR_clear_error();
    }
};

void SlowClients(benchmark::State& state) {
    Crowd kind = Crowd(state.range(0));
    int count = int(state.range(1));
    SlowServer& server = Server();
    int port = server.server->Port();
    // Encrypted once, as each heartbeat sends the same bytes, which also keeps the work out of the
    // latencies.
    const std::string heart = *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(BasePostInfo{100}));

    for (auto _ : state) {
        std::vector<std::unique_ptr<Member>> crowd(static_cast<std::size_t>(count));
        std::vector<std::thread> openers;
        // Eight threads share the slots by stride: thread 3 opens 3, 11, 19 and so on. No two
        // write the same slot, so the vector needs no lock.
        for (int t = 0; t < 8; ++t) {
            openers.emplace_back([&, t] {
                for (int i = t; i < count; i += 8) {
                    auto member = std::make_unique<Member>();
                    // A member that failed to open leaves its slot null, and crowd_up then shows a
                    // smaller crowd.
                    if (member->Open(port, kind)) crowd[std::size_t(i)] = std::move(member);
                }
            });
        }
        for (std::thread& opener : openers) opener.join();
        int up = int(std::count_if(crowd.begin(), crowd.end(), [](const auto& m) { return m != nullptr; }));

        httplib::SSLClient player("127.0.0.1", port);
        player.enable_server_certificate_verification(false);
        player.set_keep_alive(true);
        player.set_tcp_nodelay(true);  // as the game's client: headers and body go out in two writes
        player.set_read_timeout(30);
        // The cases share one database, so the name carries the case: slow_tls with 500
        // connections gives slow-bench-1-500.
        PostUserInfo user{"CN", "", "slow-bench-" + std::to_string(kind) + "-" + std::to_string(count), "", 1, 100};
        auto start = player.Post("/api/app/fc/user/start", {{"token", ""}},
                                 *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(user)), "text/plain");
        if (!start || start->status != 200) {
            state.SkipWithError("account start failed");
            return;
        }
        auto package = ParseRecord<HttpPackage>(*AesUtil::decryptWithAES(kKey, kIv, start->body));
        std::string token = ParseRecord<UserAccountSettings>(package->DataText())->token;

        std::vector<double> latencies;
        int failed = 0;
        std::size_t dribbled = 0;
        auto began = Clock::now(), nextDribble = began;
        while (Clock::now() - began < std::chrono::seconds(3)) {
            // The bytes go out between two requests on the player's own thread, so sending them
            // adds nothing to a measured latency. The first round is due at once, which makes
            // about three in the 3 s.
            if ((kind == kSlowTls || kind == kSlowTcp) && Clock::now() >= nextDribble) {
                char byte = kind == kSlowTcp ? "\x16\x03\x01\x02"[dribbled % 4] : kSlowHead[dribbled % kSlowHead.size()];
                for (auto& member : crowd) {
                    if (member) member->Dribble(byte);
                }
                ++dribbled;
                nextDribble = Clock::now() + std::chrono::seconds(1);
            }
            auto sent = Clock::now();
            auto reply = player.Post("/api/app/fc/world/heart", {{"token", token}}, heart, "text/plain");
            // A failed request still adds its time below, so a timeout shows in the percentiles
            // too.
            if (!reply || reply->status != 200) ++failed;
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        std::sort(latencies.begin(), latencies.end());
        auto percentile = [&](double p) {
            return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, std::size_t(p * double(latencies.size())))];
        };
        // Counted from began, so opening the crowd and starting the account stay out of the
        // reported time.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
        state.counters["crowd_up"] = up;
        // Read while the crowd is still in scope; its connections close when the iteration ends.
        state.counters["open_connections"] = server.server->OpenConnections();
        state.counters["requests"] = double(latencies.size());
        state.counters["failed"] = failed;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
        // A share from 0 to 1; the divisor is at least 1, so an empty list gives 0.
        state.counters["within_100ms"] =
            double(std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms <= 100.0; })) /
            double(std::max<std::size_t>(1, latencies.size()));
    }
}

// One iteration per case, as each opens a whole crowd and measures for a fixed 3 s.
BENCHMARK(SlowClients)
    ->ArgNames({"crowd", "connections"})
    ->Args({kNone, 0})
    ->Args({kSlowTls, 500})
    ->Args({kSlowTcp, 500})
    ->Args({kIdleKeepAlive, 64})
    ->Args({kIdleKeepAlive, 2000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
