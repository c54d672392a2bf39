// Several server processes on one PostgreSQL database behind a TLS load balancer serve one game: a packet asked
// to be credited by many players' connections at once, spread over every process, is credited once.
#include "ServerTestSupport.h"
#include "WireSupport.h"

#include "support/LoopbackHttpsServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

std::filesystem::path HaproxyProgram() {
    for (const char* path : {"/usr/sbin/haproxy", "/usr/bin/haproxy", "/usr/local/sbin/haproxy"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return {};
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// HAProxy on loopback: TLS from the players with the development certificate, TLS again to each server
// (verified against the development CA), round robin.
class Balancer {
public:
    Balancer(const std::filesystem::path& dir, const std::vector<int>& ports) : port_(testsupport::FreeLoopbackPort()) {
        const std::filesystem::path& certs = testsupport::DevCerts();
        testsupport::WriteFileText(dir / "balancer.pem", testsupport::ReadFileText(certs / "server.pem") +
                                                             testsupport::ReadFileText(certs / "server.key"));
        std::string config = "global\n  maxconn 2000\ndefaults\n  mode http\n  timeout connect 5s\n"
                             "  timeout client 30s\n  timeout server 30s\n"
                             "frontend players\n  bind 127.0.0.1:" + std::to_string(port_) + " ssl crt " +
                             (dir / "balancer.pem").string() + "\n  default_backend servers\n"
                             "backend servers\n  balance roundrobin\n";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            config += "  server s" + std::to_string(i) + " 127.0.0.1:" + std::to_string(ports[i]) +
                      " ssl verify required ca-file " + (certs / "ca.pem").string() + "\n";
        }
        testsupport::WriteFileText(dir / "haproxy.cfg", config);
        std::string file = (dir / "haproxy.cfg").string(), output = (dir / "haproxy.out").string();
        std::string program = HaproxyProgram().string();
        pid_ = ::fork();
        if (pid_ == 0) {
            int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(program.c_str(), program.c_str(), "-db", "-f", file.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 500 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log_ = output;
    }
    ~Balancer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int Port() const { return port_; }
    std::string Output() const { return testsupport::ReadFileText(log_); }

private:
    int port_;
    pid_t pid_ = -1;
    std::filesystem::path log_;
};

int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(ScaleOut, ThreeServersBehindTheBalancerCreditAPacketOnce) {
    if (!testsupport::TestsUsePostgres()) GTEST_SKIP() << "runs on PostgreSQL only (VANTLE_TEST_DATABASE=postgres)";
    if (HaproxyProgram().empty()) GTEST_SKIP() << "HAProxy is not installed (tools/install-deps.sh installs it)";
    std::string database = testsupport::PostgresCluster::Shared().NewDatabase();
    TempDir dir;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        std::filesystem::path folder = dir.Path() / ("server" + std::to_string(i));
        std::filesystem::create_directories(folder);
        servers.push_back(std::make_unique<ServerProcess>(
            folder, ProcessConfig(folder, 0, R"(,"reward":{"first_amount":777})", database)));
    }
    for (auto& server : servers) {
        ports.push_back(server->WaitUntilListening());
        ASSERT_NE(ports.back(), 0) << server->Output();
    }
    Balancer balancer(dir.Path(), ports);
    ASSERT_TRUE(Accepts(balancer.Port())) << balancer.Output();

    TestClient owner(balancer.Port());
    owner.Start("scaled-out");
    TestClient::Reply asked = owner.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
    ASSERT_TRUE(asked.package && asked.package->IsSuccess()) << asked.httpStatus << " " << balancer.Output();

    constexpr int kCallers = 200;
    std::vector<int32_t> credits(kCallers, -1);
    std::vector<std::thread> callers;
    std::atomic<int> ready{0};
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            TestClient client(balancer.Port());
            client.token = owner.token;
            // Connected through to a server before the crowd goes, so that the credits arrive together.
            client.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
            ready.fetch_add(1);
            while (ready.load() < kCallers) std::this_thread::yield();
            TestClient::Reply reply = client.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"});
            if (reply.package && reply.package->IsSuccess()) {
                credits[std::size_t(i)] = DataOf<BaseResponseInfo>(*reply.package).credit;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();

    int credited = 0, answered = 0;
    for (int32_t credit : credits) {
        if (credit >= 0) ++answered;
        if (credit == 777) ++credited;
        EXPECT_TRUE(credit == 0 || credit == 777) << credit;
    }
    EXPECT_EQ(answered, kCallers);
    EXPECT_EQ(credited, 1);
    // Each process had its share of the crowd.
    int perServer = 0;
    for (auto& server : servers) {
        int handled = CountOf(server->Output(), "PERFORM_REWARD account");
        EXPECT_GT(handled, 0) << server->Output();
        perServer += handled;
    }
    EXPECT_EQ(perServer, kCallers);

    refserver::Storage storage(refserver::Storage::Target{{}, database}, 2);
    MoneyCheck money = CheckMoney(storage);
    EXPECT_EQ(money.balanceSum, 777);
    EXPECT_EQ(money.ledgerSum, 777);
    EXPECT_EQ(CountRows(storage, "ledger"), 1);
}

}  // namespace
}  // namespace servertest
