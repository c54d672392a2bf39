// The connection layer under clients that are slow, idle or greedy, on loopback: they hold sockets but never the
// server's capacity; deadlines close what stalls; a connection cap per source address holds; bodies over the limit
// are refused as they arrive, chunked or not, without the server's memory growing; requests sent ahead, or
// waiting for "100 Continue", are answered in turn.
#include "ServerTestSupport.h"
#include "WireSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace servertest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kConfigPath = "/admin/main/VantlePuzzle/android/android_config.json";
const std::string kConfigRequest = "GET " + kConfigPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kSlowHead = "POST /api/app/fc/award/wheel HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Android Client\r\n";

enum class Crowd { SlowTls, SlowTcp, IdleKeepAlive };

// Opens `count` connections of the kind, on several threads; the ones that came up.
std::vector<std::unique_ptr<WireClient>> OpenCrowd(int port, Crowd kind, int count) {
    std::vector<std::unique_ptr<WireClient>> crowd(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    constexpr int kThreads = 8;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < count; i += kThreads) {
                auto client = std::make_unique<WireClient>();
                if (!client->Connect(port)) continue;
                if (kind != Crowd::SlowTcp && !client->Handshake()) continue;
                if (kind == Crowd::IdleKeepAlive &&
                    (!client->Send(kConfigRequest) || client->ReceiveAnswer(20s).rfind("HTTP/1.1 200", 0) != 0)) {
                    continue;
                }
                crowd[std::size_t(i)] = std::move(client);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::unique_ptr<WireClient>> up;
    for (auto& client : crowd) {
        if (client) up.push_back(std::move(client));
    }
    return up;
}

struct CrowdCase {
    const char* what;
    Crowd kind;
    int count;
};

void PrintTo(const CrowdCase& c, std::ostream* out) { *out << c.what; }

class Crowds : public ::testing::TestWithParam<CrowdCase> {
protected:
    void SetUp() override { RaiseDescriptorLimit(); }
};

// While the crowd holds its connections (the slow ones sending a byte of their head or handshake every second),
// a player on a connection of its own keeps being answered. The server has fewer workers than the crowd has
// connections, and deadlines far away, so only the event-driven design keeps the player answered. How fast is
// measured by bench_server_slow_clients.
TEST_P(Crowds, APlayerIsAnsweredWhileTheCrowdHoldsItsConnections) {
    const CrowdCase& c = GetParam();
    RunningServer running([](refserver::ServerConfig& config) {
        config.threads = 4;
        config.handshakeTimeoutS = config.headTimeoutS = config.keepAliveTimeoutS = 120;
        config.maxConnectionsPerAddress = 10000;  // the crowd and the player all come from 127.0.0.1
    });
    std::vector<std::unique_ptr<WireClient>> crowd = OpenCrowd(running.Port(), c.kind, c.count);
    ASSERT_EQ(int(crowd.size()), c.count) << c.what << ": the crowd could not connect";

    TestClient player(running.Port());
    player.Start("player-in-a-crowd");
    int answered = 0, asked = 0;
    std::size_t sentBytes = 0;
    auto end = Clock::now() + 3s;
    auto nextDribble = Clock::now();
    while (Clock::now() < end) {
        if (c.kind != Crowd::IdleKeepAlive && Clock::now() >= nextDribble) {
            for (auto& client : crowd) {
                // One byte of a TLS record header, or of a request head; never enough to finish either.
                std::string byte = c.kind == Crowd::SlowTcp ? std::string(1, "\x16\x03\x01\x02"[sentBytes % 4])
                                                            : std::string(1, kSlowHead[sentBytes % kSlowHead.size()]);
                client->Send(byte);
            }
            ++sentBytes;
            nextDribble = Clock::now() + 1s;
        }
        ++asked;
        TestClient::Reply reply = player.Call(OPERATION::BATTLE_HEART, ThirdInnerSdk::BasePostInfo{100});
        if (reply.httpStatus == 200 && reply.package && reply.package->IsSuccess()) ++answered;
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(answered, asked) << c.what;
    EXPECT_GE(running.server->OpenConnections(), c.count) << c.what << ": the crowd was still connected";
}

std::string CrowdName(const ::testing::TestParamInfo<CrowdCase>& info) {
    const char* kinds[] = {"SlowTls", "SlowTcp", "IdleKeepAlive"};
    return kinds[int(info.param.kind)] + std::to_string(info.param.count);
}

INSTANTIATE_TEST_SUITE_P(Loopback, Crowds,
                         ::testing::Values(CrowdCase{"500 slow TLS heads", Crowd::SlowTls, 500},
                                           CrowdCase{"500 slow TCP handshakes", Crowd::SlowTcp, 500},
                                           CrowdCase{"64 idle keep-alive connections", Crowd::IdleKeepAlive, 64},
                                           CrowdCase{"2000 idle keep-alive connections", Crowd::IdleKeepAlive, 2000}),
                         CrowdName);

// Each stage of a connection has its deadline, and sending a byte now and then does not move it.
TEST(ConnectionDeadlines, WhatStallsIsClosed) {
    RunningServer running([](refserver::ServerConfig& config) {
        config.handshakeTimeoutS = config.headTimeoutS = config.bodyTimeoutS = config.keepAliveTimeoutS = 1;
    });
    struct Case {
        const char* what;
        bool tls;
        std::string first;       // sent at once
        std::string dribble;     // then a byte of this every 200 ms
    };
    const std::vector<Case> cases = {
        {"a TCP connection that never starts TLS", false, "", ""},
        {"a TLS handshake sent a byte at a time", false, "", std::string("\x16\x03\x01\x02\x00", 5) + std::string(600, 'x')},
        {"a TLS connection that sends nothing", true, "", ""},
        {"a request head sent a byte at a time", true, "", kSlowHead + std::string(400, 'x')},
        {"a body sent a byte at a time",
         true, "POST /api/app/fc/award/wheel HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 400\r\n\r\n",
         std::string(400, 'A')},
        {"a keep-alive connection left idle after an answer", true, kConfigRequest, ""},
    };
    std::vector<std::unique_ptr<WireClient>> clients;
    for (const Case& c : cases) {
        auto client = std::make_unique<WireClient>();
        ASSERT_TRUE(client->Connect(running.Port())) << c.what;
        if (c.tls) {
            ASSERT_TRUE(client->Handshake()) << c.what;
        }
        ASSERT_TRUE(client->Send(c.first)) << c.what;
        clients.push_back(std::move(client));
    }
    ASSERT_EQ(clients.back()->ReceiveAnswer(5s).rfind("HTTP/1.1 200", 0), 0u);

    // Every dribble would last over a minute; the deadlines are a second. Generous: closed within 6 s.
    std::vector<bool> closed(cases.size(), false);
    auto end = Clock::now() + 6s;
    auto allClosed = [&] { return std::find(closed.begin(), closed.end(), false) == closed.end(); };
    for (std::size_t tick = 0; Clock::now() < end && !allClosed(); ++tick) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (closed[i]) continue;
            if (clients[i]->Readable(0ms)) {
                closed[i] = clients[i]->ClosedWithin(100ms);
                continue;
            }
            const std::string& dribble = cases[i].dribble;
            if (!dribble.empty() && tick < dribble.size()) clients[i]->Send(std::string(1, dribble[tick]));
        }
        std::this_thread::sleep_for(200ms);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(closed[i]) << cases[i].what << " was left open";
}

// Requests sent ahead of their answers are answered in order; a client that waits for "100 Continue" gets it
// before it sends the body; a head that is not HTTP gets 400.
TEST(ConnectionProtocol, WhatArrivesTogetherOrWaitsIsAnsweredInTurn) {
    RunningServer running;
    const std::string post = "POST /api/app/fc/award/wheel HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    struct Case {
        const char* what;
        std::string first;                 // sent at once
        std::vector<const char*> answers;  // the start of each answer to it, in turn
        std::string then;                  // sent after those answers came
        const char* last;                  // the start of the answer to that
    };
    const std::vector<Case> cases = {
        {"three requests in one write", kConfigRequest + "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + kConfigRequest,
         {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=", "HTTP/1.1 404", "HTTP/1.1 200"}, "", ""},
        {"a body that waits for 100 Continue", post + "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n",
         {"HTTP/1.1 100 Continue\r\n\r\n"}, "AAAA", "HTTP/1.1 400"},
        {"a head that is not HTTP", "NOT HTTP AT ALL\r\n\r\n", {"HTTP/1.1 400 Bad Request\r\nConnection: close\r\n"}, "", ""},
    };
    for (const Case& c : cases) {
        WireClient client;
        ASSERT_TRUE(client.Connect(running.Port()) && client.Handshake()) << c.what;
        ASSERT_TRUE(client.Send(c.first)) << c.what;
        for (const char* start : c.answers) {
            std::string answer = client.ReceiveAnswer(5s);
            EXPECT_EQ(answer.rfind(start, 0), 0u) << c.what << " got: " << answer;
        }
        if (c.then.empty()) continue;
        ASSERT_TRUE(client.Send(c.then)) << c.what;
        std::string answer = client.ReceiveAnswer(5s);
        EXPECT_EQ(answer.rfind(c.last, 0), 0u) << c.what << " got: " << answer;
    }
}

TEST(ConnectionCaps, OneSourceAddressGetsAtMostItsShare) {
    RunningServer running([](refserver::ServerConfig& config) { config.maxConnectionsPerAddress = 3; });
    std::vector<std::unique_ptr<WireClient>> mine;
    for (int i = 0; i < 3; ++i) {
        mine.push_back(std::make_unique<WireClient>());
        ASSERT_TRUE(mine.back()->Connect(running.Port()) && mine.back()->Handshake()) << "connection " << i;
    }
    WireClient fourth;
    ASSERT_TRUE(fourth.Connect(running.Port()));  // the kernel accepts; the server closes it at once
    EXPECT_FALSE(fourth.Handshake()) << "a fourth connection from the same address";

    WireClient elsewhere;
    ASSERT_TRUE(elsewhere.Connect(running.Port(), "127.0.0.2"));
    EXPECT_TRUE(elsewhere.Handshake()) << "another address has its own share";
    ASSERT_TRUE(elsewhere.Send(kConfigRequest));
    EXPECT_EQ(elsewhere.ReceiveAnswer(10s).rfind("HTTP/1.1 200", 0), 0u);

    mine.pop_back();  // one closes: its place is free again once the server has seen it go
    auto deadline = Clock::now() + 10s;
    while (running.server->OpenConnections() > 3 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    WireClient again;
    ASSERT_TRUE(again.Connect(running.Port()));
    EXPECT_TRUE(again.Handshake());
}

// The server as its own process, so that its resident memory is its own: bodies of 200 MB, chunked and with a
// Content-Length, are refused with 413 at the 16 KiB limit, and the server does not grow by holding them (nor
// an endless chunk size line).
TEST(BodyLimits, HugeBodiesAreRefusedAtTheLimitWithoutBeingHeld) {
    TempDir dir;
    ServerProcess server(dir.Path(), ProcessConfig(dir.Path(), 0));
    int port = server.WaitUntilListening();
    ASSERT_GT(port, 0) << server.Output();

    constexpr std::size_t kHuge = 200u << 20;
    constexpr std::size_t kFarBeforeTheEnd = 32u << 20;  // socket buffers and the server's short drain
    const std::string chunk(64 * 1024, 'Q');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    const std::string framed = size + chunk + "\r\n";
    const std::string post = "POST /api/app/fc/award/wheel HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    struct Case {
        const char* what;
        std::string head;   // sent first
        std::string piece;  // then this, again and again, until the answer comes (or 200 MB went out)
        const char* status;
    };
    const std::vector<Case> cases = {
        {"a chunked body of 200 MB", post + "Transfer-Encoding: chunked\r\n\r\n", framed, "HTTP/1.1 413"},
        {"a Content-Length of 200 MB", post + "Content-Length: " + std::to_string(kHuge) + "\r\n\r\n", chunk,
         "HTTP/1.1 413"},
        {"a chunk size line that never ends", post + "Transfer-Encoding: chunked\r\n\r\n1;", chunk, "HTTP/1.1 400"},
    };
    auto send = [&](const Case& c) {
        WireClient client;
        ASSERT_TRUE(client.Connect(port) && client.Handshake()) << c.what;
        client.Send(c.head);
        std::size_t sent = 0;
        while (sent < kHuge && !client.Readable(0ms) && client.Send(c.piece)) sent += c.piece.size();
        std::string answer = client.ReceiveAnswer(10s);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << " got: " << answer;
        EXPECT_LT(sent, kFarBeforeTheEnd) << c.what << ": the server went on taking it";
    };
    // A first round warms the server up (its allocator's first pages); then three more must not make it grow.
    for (const Case& c : cases) send(c);
    long before = server.ResidentKiB();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) send(c);
    }
    long after = server.ResidentKiB();
    // Holding the bodies would take hundreds of MB; the sanitizers' allocator alone settles about 3 MB higher.
    EXPECT_LT(after - before, 6 * 1024) << "resident memory went from " << before << " KiB to " << after << " KiB";
    std::printf("[ memory   ] server VmRSS %ld KiB before three rounds of huge bodies, %ld KiB after\n", before, after);
}

}  // namespace
}  // namespace servertest
