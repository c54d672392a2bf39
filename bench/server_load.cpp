// Load on the reference server over TLS on loopback: requests per second and latency percentiles at 1, 16
// 100 and 1000 connections, layer by layer, so each layer's cost shows:
//   tls_fixed    the same server answering a fixed text (TLS and HTTP only)
//   cipher_fixed + deciphering the request and enciphering a fixed envelope
//   op_read      + token lookup, JSON records and a read of the database (BATTLE_HEART, no robbery)
//   op_write     + write transactions with synchronous FULL (QUERY_REWARD and PERFORM_REWARD in turn)
// Each case sends at most 3000 requests and stops after 8 seconds; everything stays on 127.0.0.1.
// ScaleOutLoad: op_read and op_write on PostgreSQL, through HAProxy to 1 or 3 server processes (durable cluster,
// 32 workers and 33 database connections each), so what a second and third process add shows.
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "engine/core/Log.h"
#include "server/BackendServer.h"

#ifdef VANTLE_SCALE_OUT
#include "support/ScaleOutRig.h"
#endif

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace ThirdInnerSdk;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "VantlePuzzle14";
constexpr const char* kIv = "VantleVeskoIV016";
constexpr int kMaxRequests = 3000;
constexpr auto kMaxTime = std::chrono::seconds(8);

enum Layer { kTlsFixed, kCipherFixed, kOpRead, kOpWrite };

// One server for the whole run, in a temporary folder removed at exit.
struct LoadServer {
    std::filesystem::path dir;
    std::unique_ptr<refserver::BackendServer> server;
    std::string fixedEnvelope;

    LoadServer() {
        char pattern[] = "/tmp/vantle-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::string certs = (dir / "certs").string();
        std::string command = std::string("'") + VANTLE_SOURCE_DIR + "/server/make-dev-certs.sh' '" + certs + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        refserver::ServerConfig config;
        config.port = 0;
        config.threads = 32;
        config.keepAliveMaxCount = 100000;
        config.maxConnectionsPerAddress = 100000;  // every connection comes from 127.0.0.1
        config.economy.starts = {0, 0};           // and starts thousands of accounts
        config.certFile = dir / "certs/server.pem";
        config.keyFile = dir / "certs/server.key";
        config.KEY = kKey;
        config.IV = kIv;
        config.database = dir / "bench.db";
        config.logRequests = false;
        config.remoteConfigFile = std::filesystem::path(VANTLE_SOURCE_DIR) / "server/android_config.json";
        config.economy.battle.robChance = 0.0;
        config.economy.reward.dailyMax = 0;
        engine::Log::SetEchoToStderr(false);
        server = std::make_unique<refserver::BackendServer>(config);
        std::string error;
        if (!server->Open(&error)) {
            std::fprintf(stderr, "bench_server_load: %s\n", error.c_str());
            std::abort();
        }
        BaseResponseInfo reply{1234, 88, 0, ""};
        fixedEnvelope = WriteRecord(SuccessPackage(reply));
        std::string fixed = *AesUtil::encryptWithAES(kKey, kIv, fixedEnvelope);
        server->AddPostRoute("/bench/fixed", [fixed](const refserver::HttpRequest&) {
            return refserver::HttpReply{200, fixed, "text/plain"};
        });
        std::string envelope = fixedEnvelope;
        server->AddPostRoute("/bench/cipher", [envelope](const refserver::HttpRequest& req) {
            std::optional<std::string> plain = AesUtil::decryptWithAES(kKey, kIv, req.body);
            if (!plain) return refserver::HttpReply{400, "", ""};
            return refserver::HttpReply{200, *AesUtil::encryptWithAES(kKey, kIv, envelope), "text/plain"};
        });
        server->RunInBackground();
    }
    ~LoadServer() {
        server->Stop();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

LoadServer& Server() {
    static LoadServer server;
    return server;
}

struct Connection {
    Connection(int port, const std::filesystem::path& caFile) : http("127.0.0.1", port) {
        http.set_ca_cert_path(caFile.c_str());
        http.enable_server_certificate_verification(true);
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);  // headers and body go out in two writes
        http.set_read_timeout(30);
    }
    bool Post(const std::string& path, const std::string& body) {
        auto result = http.Post(path.c_str(), {{"token", token}}, body, "application/json;charset=utf-8");
        return result && result->status == 200;
    }
    httplib::SSLClient http;
    std::string token;
};

// `connections` players on the server at `port` send `layer`'s requests as fast as they are answered.
void Measure(benchmark::State& state, Layer layer, int connections, int port, const std::filesystem::path& caFile) {
    const std::string rewardBody = *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(PostRewardInfo{100, "zh"}));
    const std::string heartBody = *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(BasePostInfo{100}));
    static std::atomic<int> devices{0};

    for (auto _ : state) {
        // Connect and start one account per connection before the clock starts.
        std::vector<std::unique_ptr<Connection>> pool;
        for (int c = 0; c < connections; ++c) {
            auto connection = std::make_unique<Connection>(port, caFile);
            PostUserInfo user{"CN", "", "bench-" + std::to_string(devices++), "", 1, 100};
            auto reply = connection->http.Post("/api/app/fc/user/start", {{"token", ""}},
                                               *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(user)), "text/plain");
            if (!reply || reply->status != 200) {
                state.SkipWithError("account start failed");
                return;
            }
            auto package = ParseRecord<HttpPackage>(*AesUtil::decryptWithAES(kKey, kIv, reply->body));
            connection->token = ParseRecord<UserAccountSettings>(package->DataText())->token;
            pool.push_back(std::move(connection));
        }

        std::atomic<int> issued{0}, failed{0};
        auto latencies = std::vector<std::vector<double>>(std::size_t(connections));
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c) {
            threads.emplace_back([&, c] {
                Connection& connection = *pool[std::size_t(c)];
                std::vector<double>& mine = latencies[std::size_t(c)];
                for (int i = 0; issued.fetch_add(1) < kMaxRequests && Clock::now() - start < kMaxTime; ++i) {
                    auto sent = Clock::now();
                    bool ok = false;
                    switch (layer) {
                        case kTlsFixed: ok = connection.Post("/bench/fixed", rewardBody); break;
                        case kCipherFixed: ok = connection.Post("/bench/cipher", rewardBody); break;
                        case kOpRead: ok = connection.Post("/api/app/fc/world/heart", heartBody); break;
                        case kOpWrite:
                            ok = connection.Post(i % 2 ? "/api/app/fc/credit/wheel" : "/api/app/fc/award/wheel", rewardBody);
                            break;
                    }
                    if (!ok) failed.fetch_add(1);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        std::vector<double> all;
        for (const std::vector<double>& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
        std::sort(all.begin(), all.end());
        auto percentile = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * double(all.size())))]; };
        state.SetIterationTime(seconds);
        state.counters["requests"] = double(all.size());
        state.counters["failed"] = failed.load();
        state.counters["rps"] = double(all.size()) / seconds;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
    }
}

void ServerLoad(benchmark::State& state) {
    LoadServer& server = Server();
    Measure(state, Layer(state.range(0)), int(state.range(1)), server.server->Port(), server.dir / "certs/ca.pem");
}

#ifdef VANTLE_SCALE_OUT
void ScaleOutLoad(benchmark::State& state) {
    static std::map<int, std::unique_ptr<ScaleOutRig>> rigs;
    int processes = int(state.range(1));
    std::unique_ptr<ScaleOutRig>& rig = rigs[processes];
    try {
        if (!rig) rig = std::make_unique<ScaleOutRig>(processes, R"(,"battle":{"rob_chance":0},"reward":{"daily_max":0})");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Measure(state, Layer(state.range(0)), int(state.range(2)), rig->Port(), rig->CaFile());
}

void ScaleOutCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"layer", "processes", "connections"});
    for (int layer : {kOpRead, kOpWrite}) {
        for (int processes : {1, 3}) {
            for (int connections : {16, 100}) bench->Args({layer, processes, connections});
        }
    }
}

BENCHMARK(ScaleOutLoad)->Apply(ScaleOutCases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

void Cases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"layer", "connections"});
    for (int layer : {kTlsFixed, kCipherFixed, kOpRead, kOpWrite}) {
        for (int connections : {1, 16, 100, 1000}) bench->Args({layer, connections});
    }
}

BENCHMARK(ServerLoad)->Apply(Cases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
