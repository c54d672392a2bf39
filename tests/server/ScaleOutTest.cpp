// Several server processes on one PostgreSQL database behind a TLS load balancer serve one game: a packet asked
// to be credited by many players' connections at once, spread over every process, is credited once.
#include "ServerTestSupport.h"
#include "WireSupport.h"

#include "support/LoadBalancer.h"

#include <gtest/gtest.h>

#include <thread>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(ScaleOut, ThreeServersBehindTheBalancerCreditAPacketOnce) {
    if (!testsupport::TestsUsePostgres()) GTEST_SKIP() << "runs on PostgreSQL only (VANTLE_TEST_DATABASE=postgres)";
    if (testsupport::LoadBalancer::Program().empty()) GTEST_SKIP() << "HAProxy is not installed (tools/install-deps.sh installs it)";
    std::string database = testsupport::PostgresCluster::Shared().NewDatabase();
    // Declared before the servers, so it is destroyed after them: each process is stopped while
    // its folder still exists.
    TempDir dir;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        std::filesystem::path folder = dir.Path() / ("server" + std::to_string(i));
        std::filesystem::create_directories(folder);
        // Each process has its own folder, and so its own output file, but all three get the same
        // database name. That shared database is the one place where they can agree on who was
        // credited.
        servers.push_back(std::make_unique<ServerProcess>(
            folder, ProcessConfig(folder, 0, R"(,"reward":{"first_amount":777})", database)));
    }
    // Waiting begins only after all three are started, so their start-ups overlap. Port 0 in the
    // configuration means the real ports are known only from here on, and the balancer needs them.
    for (auto& server : servers) {
        ports.push_back(server->WaitUntilListening());
        ASSERT_NE(ports.back(), 0) << server->Output();
    }
    testsupport::LoadBalancer balancer(dir.Path(), ports);
    ASSERT_NE(balancer.Port(), 0) << balancer.Output();

    TestClient owner(balancer.Port());
    owner.Start("scaled-out");
    TestClient::Reply asked = owner.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
    ASSERT_TRUE(asked.package && asked.package->IsSuccess()) << asked.httpStatus << " " << balancer.Output();

    constexpr int kCallers = 200;
    // -1 stands for no successful answer, which differs from 0, a success that credited nothing.
    // Each thread writes its own element and the joins come before the reading, so no lock is
    // needed.
    std::vector<int32_t> credits(kCallers, -1);
    std::vector<std::thread> callers;
    std::atomic<int> ready{0};
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            TestClient client(balancer.Port());
            client.token = owner.token;
            // Connected through to a server before the crowd goes, so that the credits arrive together.
            client.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"});
            // Counted even when the warm-up call got no good reply: a thread that held back its
            // count would leave the others spinning for good.
            ready.fetch_add(1);
            while (ready.load() < kCallers) std::this_thread::yield();
            TestClient::Reply reply = client.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"});
            if (reply.package && reply.package->IsSuccess()) {
                credits[std::size_t(i)] = DataOf<BaseResponseInfo>(*reply.package).credit;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();

    // A good run has one 777 and 199 zeros, so answered is 200 and credited is 1.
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
    // Together with the check above, this shows that the 200 requests were logged once each and
    // that no process stood idle.
    EXPECT_EQ(perServer, kCallers);

    // Read straight from the database, not through a server: a second credit would show as 1554 or
    // a second ledger row even if the replies looked right.
    refserver::Storage storage(refserver::Storage::Target{{}, database}, 2);
    MoneyCheck money = CheckMoney(storage);
    EXPECT_EQ(money.balanceSum, 777);
    EXPECT_EQ(money.ledgerSum, 777);
    EXPECT_EQ(CountRows(storage, "ledger"), 1);
}

}  // namespace
}  // namespace servertest
