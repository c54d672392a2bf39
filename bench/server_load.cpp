// Load on the reference server over TLS on loopback: requests per second, latency percentiles and the server's
// CPU time per request at 1, 16, 100 and 1000 connections, layer by layer, so each layer's cost shows:
//   tls_fixed    the same server answering a fixed text (TLS and HTTP only; from memory, on the I/O thread)
//   cipher_fixed + deciphering the request and enciphering a fixed envelope (on the I/O thread too)
//   op_read      + token lookup, JSON records and a read of the database (BATTLE_HEART, no robbery)
//   op_write     + write transactions with synchronous FULL (QUERY_REWARD and PERFORM_REWARD in turn)
//   config       the remote configuration (a GET answered from memory on the I/O thread, no worker, no cipher)
//   nginx        nginx (from Debian) serving a static file the size of the configuration over TLS 1.3 with the
//                same cipher and certificate, worker processes as many as the server's I/O threads
// The server runs in a process of its own (this program again, with --load-server), so the CPU time each
// request costs it shows: cpu_us, the server's (or nginx's, master and workers) user and system time per
// request, from /proc/PID/stat before and after. Each case sends at most 10000 requests and stops after 8
// seconds; everything stays on 127.0.0.1. VANTLE_BENCH_ATTACH_S=N waits N seconds after printing the servers'
// process ids, for `strace -c -f -p PID` (see bench/server_syscalls.sh); VANTLE_BENCH_REQUESTS=N sends up to N
// requests a case instead (still at most 8 seconds), so that a profile of the server is mostly the case itself.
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
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string_view>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ThirdInnerSdk;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "VantlePuzzle14";
constexpr const char* kIv = "VantleVeskoIV016";
// At most this many requests a case: 10000, or VANTLE_BENCH_REQUESTS (more, to profile a case's steady state).
int MaxRequests() {
    static const int count = [] {
        const char* asked = std::getenv("VANTLE_BENCH_REQUESTS");
        const int n = asked ? std::atoi(asked) : 0;
        return n > 0 ? n : 10000;
    }();
    return count;
}
constexpr auto kMaxTime = std::chrono::seconds(8);

enum Layer { kTlsFixed, kCipherFixed, kOpRead, kOpWrite, kNginx, kConfig };

constexpr const char* kConfigPath = "/admin/main/VantlePuzzle/android/android_config.json";

// The server's workers: 32, the sample configuration's, or SERVER_BENCH_WORKERS (1 to 1024) to see what more give.
int WorkersOfTheRun() {
    const char* asked = std::getenv("SERVER_BENCH_WORKERS");
    const int workers = asked ? std::atoi(asked) : 32;
    return workers >= 1 && workers <= 1024 ? workers : 32;
}

// The server's process: the bench's routes on the reference server, its certificates and database in `dir`.
// Prints its port, then serves until SIGTERM.
int ServeLoad(const std::filesystem::path& dir) {
    refserver::ServerConfig config;
    config.port = 0;
    config.threads = WorkersOfTheRun();
    config.keepAliveMaxCount = 100000;
    config.keepAliveTimeoutS = 60;            // the first of 1000 connections waits while the others connect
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
    refserver::BackendServer server(config);
    std::string error;
    if (!server.Open(&error)) {
        std::fprintf(stderr, "bench_server_load: %s\n", error.c_str());
        return 1;
    }
    BaseResponseInfo reply{1234, 88, 0, ""};
    std::string fixedEnvelope = WriteRecord(SuccessPackage(reply));
    std::string fixed = *AesUtil::encryptWithAES(kKey, kIv, fixedEnvelope);
    server.AddPostRoute("/bench/fixed", [fixed](const refserver::HttpRequest&) {
        return refserver::HttpReply{200, fixed, "text/plain"};
    }, true);
    server.AddPostRoute("/bench/cipher", [fixedEnvelope](const refserver::HttpRequest& req) {
        std::optional<std::string> plain = AesUtil::decryptWithAES(kKey, kIv, req.body);
        if (!plain) return refserver::HttpReply{400, "", ""};
        return refserver::HttpReply{200, *AesUtil::encryptWithAES(kKey, kIv, fixedEnvelope), "text/plain"};
    }, true);
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}

// User and system time of `pid`, in seconds, from /proc/PID/stat (fields 14 and 15, in clock ticks).
double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stod(field);
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// The process ids whose parent is `parent` (nginx's workers).
std::vector<pid_t> Children(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        if (fields >> state >> ppid && ppid == parent) children.push_back(pid_t(std::stol(name)));
    }
    return children;
}

void AttachPause(const char* what, pid_t pid) {
    const char* wait = std::getenv("VANTLE_BENCH_ATTACH_S");
    if (!wait) return;
    std::fprintf(stderr, "bench_server_load: %s pid %d\n", what, int(pid));
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(wait)));
}

// The reference server in a process of its own for the whole run, in a temporary folder removed at exit.
struct LoadServer {
    std::filesystem::path dir;
    pid_t pid = -1;
    int port = 0;

    LoadServer() {
        char pattern[] = "/tmp/vantle-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::string certs = (dir / "certs").string();
        std::string command = std::string("'") + VANTLE_SOURCE_DIR + "/server/make-dev-certs.sh' '" + certs + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        int out[2];
        if (::pipe(out) != 0) std::abort();
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the bench
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execl("/proc/self/exe", "bench_server_load", "--load-server", dir.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char text[32] = {};
        ssize_t n = ::read(out[0], text, sizeof text - 1);
        ::close(out[0]);
        port = n > 0 ? std::atoi(text) : 0;
        if (port == 0) std::abort();
        AttachPause("server", pid);
    }
    ~LoadServer() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    double Cpu() const { return CpuSeconds(pid); }
};

LoadServer& Server() {
    static LoadServer server;
    return server;
}

int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// nginx on loopback with a folder of its own (configuration, pid file, logs, the file it serves), the server's
// certificate, TLS 1.3 with the cipher our server picks, keep-alive, as many workers as the server has I/O
// threads; a static file of `bytes` bytes at /static. Ended by its process id.
struct Nginx {
    std::filesystem::path dir;
    pid_t pid = -1;
    int port = 0;

    Nginx(const std::filesystem::path& certs, std::size_t bytes, int workers) {
        char pattern[] = "/tmp/vantle-nginx-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::create_directories(dir / "www");
        std::ofstream(dir / "www/static") << std::string(bytes, 'A');
        port = FreePort();
        std::ofstream(dir / "nginx.conf")
            << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes " << workers
            << ";\nworker_rlimit_nofile 20000;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
            << (dir / "error.log").string() << ";\nevents { worker_connections 8192; }\nhttp {\n"
            << "  access_log off;\n  open_file_cache max=16 inactive=60s;\n  open_file_cache_valid 60s;\n  default_type text/plain;\n  keepalive_requests 100000;\n  keepalive_timeout 60s;\n"
            << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n"
            << "    ssl_certificate " << (certs / "server.pem").string() << ";\n"
            << "    ssl_certificate_key " << (certs / "server.key").string() << ";\n"
            << "    ssl_protocols TLSv1.3;\n    ssl_conf_command Ciphersuites TLS_AES_256_GCM_SHA384;\n"
            << "    root " << (dir / "www").string() << ";\n  }\n}\n";
        pid = ::fork();
        if (pid == 0) {
            std::string log = (dir / "nginx.out").string();
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execlp("nginx", "nginx", "-p", dir.c_str(), "-c", (dir / "nginx.conf").c_str(), "-e",
                     (dir / "error.log").c_str(), nullptr);
            ::_exit(127);
        }
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && !Accepts(port)) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid > 0 && Accepts(port)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every worker up
            AttachPause("nginx", pid);
        } else {
            port = 0;
        }
    }
    ~Nginx() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // The master and its workers.
    double Cpu() const {
        double seconds = CpuSeconds(pid);
        for (pid_t worker : Children(pid)) seconds += CpuSeconds(worker);
        return seconds;
    }
    static bool Accepts(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }
};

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
    bool Get(const std::string& path) {
        auto result = http.Get(path.c_str(), {{"token", token}});
        return result && result->status == 200;
    }
    httplib::SSLClient http;
    std::string token;
};

// Starts an account on a new connection; its token, or nothing.
std::unique_ptr<Connection> Player(int port, const std::filesystem::path& caFile) {
    static std::atomic<int> devices{0};
    auto connection = std::make_unique<Connection>(port, caFile);
    PostUserInfo user{"CN", "", "bench-" + std::to_string(devices++), "", 1, 100};
    auto reply = connection->http.Post("/api/app/fc/user/start", {{"token", ""}},
                                       *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(user)), "text/plain");
    if (!reply || reply->status != 200) return nullptr;
    auto package = ParseRecord<HttpPackage>(*AesUtil::decryptWithAES(kKey, kIv, reply->body));
    connection->token = ParseRecord<UserAccountSettings>(package->DataText())->token;
    return connection;
}

// `connections` players on the server at `port` send `layer`'s requests as fast as they are answered; `cpu`,
// when given, the server's CPU seconds so far.
void Measure(benchmark::State& state, Layer layer, int connections, int port, const std::filesystem::path& caFile,
             const std::function<double()>& cpu) {
    const std::string rewardBody = *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(PostRewardInfo{100, "zh"}));
    const std::string heartBody = *AesUtil::encryptWithAES(kKey, kIv, WriteRecord(BasePostInfo{100}));

    for (auto _ : state) {
        // Connect (and start one account per connection on our server) before the clock starts.
        std::vector<std::unique_ptr<Connection>> pool;
        for (int c = 0; c < connections; ++c) {
            std::unique_ptr<Connection> connection;
            if (layer == kNginx) {
                connection = std::make_unique<Connection>(port, caFile);
                if (!connection->Get("/static")) connection.reset();
            } else {
                connection = Player(port, caFile);
            }
            if (!connection) {
                state.SkipWithError(layer == kNginx ? "nginx did not answer" : "account start failed");
                return;
            }
            pool.push_back(std::move(connection));
        }

        std::atomic<int> issued{0}, failed{0};
        auto latencies = std::vector<std::vector<double>>(std::size_t(connections));
        double cpuBefore = cpu ? cpu() : 0.0;
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c) {
            threads.emplace_back([&, c] {
                Connection& connection = *pool[std::size_t(c)];
                std::vector<double>& mine = latencies[std::size_t(c)];
                for (int i = 0; issued.fetch_add(1) < MaxRequests() && Clock::now() - start < kMaxTime; ++i) {
                    auto sent = Clock::now();
                    bool ok = false;
                    switch (layer) {
                        case kTlsFixed: ok = connection.Post("/bench/fixed", rewardBody); break;
                        case kCipherFixed: ok = connection.Post("/bench/cipher", rewardBody); break;
                        case kOpRead: ok = connection.Post("/api/app/fc/world/heart", heartBody); break;
                        case kOpWrite:
                            ok = connection.Post(i % 2 ? "/api/app/fc/credit/wheel" : "/api/app/fc/award/wheel", rewardBody);
                            break;
                        case kNginx: ok = connection.Get("/static"); break;
                        case kConfig: ok = connection.Get(kConfigPath); break;
                    }
                    if (!ok) failed.fetch_add(1);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double cpuSeconds = cpu ? cpu() - cpuBefore : 0.0;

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
        if (cpu && !all.empty()) state.counters["cpu_us"] = cpuSeconds * 1e6 / double(all.size());
    }
}

void ServerLoad(benchmark::State& state) {
    LoadServer& server = Server();
    Measure(state, Layer(state.range(0)), int(state.range(1)), server.port, server.dir / "certs/ca.pem",
            [&server] { return server.Cpu(); });
}

// nginx serving a file as large as the configuration, with as many workers as the server has I/O threads.
void NginxLoad(benchmark::State& state) {
    LoadServer& server = Server();
    static std::unique_ptr<Nginx> nginx;
    if (!nginx) {
        Connection connection(server.port, server.dir / "certs/ca.pem");
        auto reply = connection.http.Get(kConfigPath);
        if (!reply || reply->status != 200) {
            state.SkipWithError("no answer from the server to size the file");
            return;
        }
        int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));  // as HttpServer's I/O threads
        nginx = std::make_unique<Nginx>(server.dir / "certs", reply->body.size(), workers);
    }
    if (nginx->port == 0) {
        state.SkipWithError("nginx did not start (is it installed?)");
        return;
    }
    Measure(state, kNginx, int(state.range(0)), nginx->port, server.dir / "certs/ca.pem",
            [] { return nginx->Cpu(); });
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
    Measure(state, Layer(state.range(0)), int(state.range(2)), rig->Port(), rig->CaFile(), nullptr);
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
    for (int layer : {kTlsFixed, kCipherFixed, kOpRead, kOpWrite, kConfig}) {
        for (int connections : {1, 16, 100, 1000}) bench->Args({layer, connections});
    }
}

BENCHMARK(NginxLoad)->ArgName("connections")->Arg(1)->Arg(16)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ServerLoad)->Apply(Cases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--load-server") return ServeLoad(argv[2]);
    std::signal(SIGPIPE, SIG_IGN);  // a connection the server closed is a failed request, not the end
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
