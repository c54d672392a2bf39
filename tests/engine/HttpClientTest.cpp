// The engine's HTTPS client against a recording server on loopback, with certificates made at test time.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using engine::HttpClient;
using engine::HttpClientOptions;
using engine::HttpOperation;
using engine::HttpResult;
using testsupport::CannedReply;
using testsupport::LoopbackHttpsServer;
using testsupport::RecordedRequest;

// Steps frames (with a short real pause, as a game would) until `done` or 15 s of real time.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // stepping a frame. The steady clock keeps the limit right even if the system time is changed
    // during the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Engine time moves a fixed 1/60 s a pass whatever the real time was, so frames are
        // counted separately from the network's real delays.
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

HttpClientOptions TrustingDevCerts() {
    HttpClientOptions options;
    options.caFile = (testsupport::DevCerts() / "ca.pem").string();
    return options;
}

CannedReply Text(std::string body, int status = 200) {
    CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

class HttpClientTest : public ::testing::Test {
protected:
    // The expectation does not end the test, so after a time-out the caller still gets whatever
    // Result() holds and its own checks report next to this one.
    HttpResult Finish(HttpOperation operation) {
        EXPECT_TRUE(StepUntil(engine, [&] { return operation.IsFinished(); })) << "the request never finished";
        return operation.Result();
    }

    // Declared before the client, which is built on it: members are destroyed in reverse, so the
    // client goes while its engine still exists.
    engine::Engine engine;
    HttpClient http{engine, TrustingDevCerts()};
};

TEST_F(HttpClientTest, GetAndPostCarryTheirBodiesHeadersAndStatus) {
    LoopbackHttpsServer server([](const RecordedRequest& request) {
        if (request.path == "/missing") return Text("nothing here", 404);
        return Text("echo:" + request.method + ":" + request.body);
    });

    // Root() ends in a slash, so paths are appended without one: Root() + "data/file.json?x=1"
    // arrives as the target "/data/file.json?x=1".
    HttpResult got = Finish(http.Get(server.Root() + "data/file.json?x=1", 5.0));
    EXPECT_TRUE(got.isDone) << got.error;
    EXPECT_EQ(got.responseCode, 200);
    EXPECT_EQ(got.text, "echo:GET:");
    EXPECT_EQ(got.error, "");

    // Form encoding would rewrite '+', '/' and '=', so getting this text back unchanged shows that
    // the body was sent byte for byte.
    const std::string body = "QUJD+/==";  // raw bytes, not a form
    HttpResult posted = Finish(http.Post(server.Root() + "api/x?123", body,
                                         {{"User-Agent", "Android Client"},
                                          {"Content-Type", "application/json;charset=utf-8"},
                                          {"token", ""},
                                          {"salt", ""}},
                                         5.0));
    EXPECT_TRUE(posted.isDone) << posted.error;
    EXPECT_EQ(posted.text, "echo:POST:" + body);

    // An HTTP error status is an answer, not a transport failure.
    HttpResult missing = Finish(http.Get(server.Root() + "missing", 5.0));
    EXPECT_TRUE(missing.isDone);
    EXPECT_EQ(missing.responseCode, 404);
    EXPECT_EQ(missing.text, "nothing here");

    std::vector<RecordedRequest> requests = server.Requests();
    // Each request finished before the next began, so the record is in call order: 0 is the GET, 1
    // the POST, 2 the missing page. The assertion stops the test before requests[0] could index a
    // short vector.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/data/file.json?x=1");
    const RecordedRequest& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/api/x?123");
    EXPECT_EQ(post.body, body);
    EXPECT_EQ(post.Header("User-Agent"), "Android Client");
    EXPECT_EQ(post.Header("Content-Type"), "application/json;charset=utf-8");
    // Empty values are sent empty, not dropped; no 100-continue handshake.
    EXPECT_TRUE(post.HasHeader("token"));
    EXPECT_EQ(post.Header("token"), "");
    EXPECT_TRUE(post.HasHeader("salt"));
    EXPECT_FALSE(post.HasHeader("Expect"));
}

TEST_F(HttpClientTest, ARoutineAwaitsTheReplyWhileFramesGoOn) {
    LoopbackHttpsServer server([](const RecordedRequest&) {
        CannedReply reply = Text("late");
        reply.delaySeconds = 0.3;
        return reply;
    });
    // Filled in by the routine. The phase starts as Input so that the later check for Routines can
    // pass only if the routine wrote it.
    struct Seen {
        std::optional<HttpResult> result;
        engine::FramePhase phase = engine::FramePhase::Input;
        std::uint64_t frame = 0;
    } seen;
    struct Fetch {
        // The url is taken by value because the routine is suspended beyond the StartRoutine call,
        // when the temporary string from server.Root() is gone. The pointers refer to objects that
        // outlive the wait.
        static engine::Routine Run(engine::Engine* e, HttpClient* client, std::string url, Seen* out) {
            HttpResult result = co_await client->Get(url, 5.0);
            out->phase = e->Phase();
            out->frame = e->FrameCount();
            out->result = result;
        }
    };
    engine.StartRoutine(Fetch::Run(&engine, &http, server.Root(), &seen));
    // Stops here on failure, as the lines below dereference the optional.
    ASSERT_TRUE(StepUntil(engine, [&] { return seen.result.has_value(); }));
    EXPECT_TRUE(seen.result->isDone) << seen.result->error;
    EXPECT_EQ(seen.result->text, "late");
    EXPECT_EQ(seen.phase, engine::FramePhase::Routines);
    // The 0.3 s wait was spread over many frames, none of which waited for the network.
    EXPECT_GT(seen.frame, 10u);
}

TEST_F(HttpClientTest, ARequestSlowerThanItsTimeOutFailsWithATransportError) {
    LoopbackHttpsServer server([](const RecordedRequest&) {
        CannedReply reply;
        reply.never = true;
        return reply;
    });
    // The server withholds its reply, so only the request's own 0.5 s limit can end it, far inside
    // the 15 s that StepUntil allows.
    HttpOperation operation = http.Post(server.Root() + "slow", "{}", {}, 0.5);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntil(engine, [&] { return operation.IsFinished(); }));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(operation.Result().isDone);
    EXPECT_NE(operation.Result().error.find("timed out"), std::string::npos) << operation.Result().error;
    // The clock starts after Post returned, so the measured wait can fall a little short of the
    // limit: 20 ms spent in Post could leave 0.48 s. The 0.05 s of slack absorbs that.
    EXPECT_GE(waited, 0.45);
    EXPECT_GT(engine.FrameCount(), 10u);
}

TEST_F(HttpClientTest, TransportFailuresEndWithAnErrorText) {
    LoopbackHttpsServer trusted([](const RecordedRequest&) { return Text("ok"); });
    LoopbackHttpsServer untrusted([](const RecordedRequest&) { return Text("ok"); }, testsupport::OtherDevCerts());
    // Uses the default certificates, so the client accepts the first hop and the outcome depends
    // on the Location alone. It captures the trusted server by reference and is therefore declared
    // after it.
    LoopbackHttpsServer redirecting([&](const RecordedRequest& request) {
        CannedReply reply = Text("", 302);
        if (request.path == "/to-https")
            reply.headers.emplace("Location", trusted.Root() + "landed");
        else
            reply.headers.emplace("Location", "http://127.0.0.1:" + std::to_string(trusted.Port()) + "/plain");
        return reply;
    });
    HttpClient systemTrust(engine);  // the system's CAs know nothing of the test certificates

    // One failure to provoke: which client asks, for what URL, and a piece of the error text to
    // look for. A fragment leaves the rest of the wording free.
    struct Case {
        const char* what;
        HttpClient* client;
        std::string url;
        const char* errorFragment;
    };
    // "onnect" drops its first letter to match both "Connect" and "connect".
    const Case cases[] = {
        {"nothing listens", &http, "https://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/",
         "onnect"},
        {"a certificate from a CA the client does not trust", &http, untrusted.Root(), "certificate"},
        {"the system store without the CA file", &systemTrust, trusted.Root(), "certificate"},
        {"plain HTTP", &http, "http://127.0.0.1:" + std::to_string(trusted.Port()) + "/", "http"},
        {"a redirect to plain HTTP", &http, redirecting.Root() + "to-http", "http"},
        {"no URL", &http, "", "no URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpOperation operation = c.client->Get(c.url, 5.0);
        // An assertion inside the loop ends the whole test, not just this row; the trace tells
        // which row it was.
        ASSERT_TRUE(StepUntil(engine, [&] { return operation.IsFinished(); }));
        EXPECT_FALSE(operation.Result().isDone);
        EXPECT_NE(operation.Result().error.find(c.errorFragment), std::string::npos) << operation.Result().error;
        EXPECT_EQ(operation.Result().text, "");
    }
    EXPECT_EQ(untrusted.RequestCount(), 0u) << "no request may reach an unverified peer";

    // The same server redirects here to HTTPS and is followed: "/to-https" answers 302, the client
    // goes on to "/landed" and gets "ok". The refusal above was thus about the scheme, not about
    // redirects.
    HttpResult followed = Finish(http.Get(redirecting.Root() + "to-https", 5.0));
    EXPECT_TRUE(followed.isDone) << followed.error;
    EXPECT_EQ(followed.text, "ok");
}

TEST_F(HttpClientTest, RequestsThatMustNotGoOutAreRefusedBeforeSending) {
    LoopbackHttpsServer server([](const RecordedRequest&) { return Text(std::string(4096, 'x')); });

    // A header value with a line break would smuggle a header of its own.
    HttpOperation injected = http.Post(server.Root(), "", {{"token", "abc\r\nX-Admin: 1"}}, 5.0);
    // No frame has been stepped since Post, so the operation was already finished when it was
    // returned.
    EXPECT_TRUE(injected.IsFinished());
    EXPECT_NE(injected.Result().error.find("line break"), std::string::npos);

    // Changed on a live client, the limit holds for the next request: the 4096-byte reply exceeds
    // 1000, and the caller gets an error with no partial text.
    http.SetMaxReplyBytes(1000);
    HttpResult tooLong = Finish(http.Get(server.Root(), 5.0));
    EXPECT_FALSE(tooLong.isDone);
    EXPECT_NE(tooLong.error.find("larger than 1000 bytes"), std::string::npos) << tooLong.error;
    EXPECT_EQ(tooLong.text, "");
    // The one recorded request is the GET; the refused POST did not reach the server.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpClientTest, ARequestNobodyWaitsForIsCancelled) {
    LoopbackHttpsServer server([](const RecordedRequest&) {
        CannedReply reply;
        reply.never = true;
        return reply;
    });
    // Serves only to own the routine, so that the routine's life is tied to a component on a node.
    struct Waiter : engine::Component {
        static engine::Routine Run(HttpClient* client, std::string url, bool* resumed) {
            // The 30 s limit is longer than StepUntil's 15 s, so a time-out cannot be what ends
            // this wait.
            co_await client->Get(url, 30.0);
            *resumed = true;
        }
    };
    bool resumed = false;
    engine::Node* node = engine.CreateNode("waiter");
    Waiter* owner = node->AddComponent<Waiter>();
    owner->StartRoutine(Waiter::Run(&http, server.Root(), &resumed));
    // Waits until the server has the request, so that the cancellation hits one under way rather
    // than one still unsent.
    ASSERT_TRUE(StepUntil(engine, [&] { return server.RequestCount() == 1; }));
    EXPECT_EQ(http.InFlight(), 1u);

    engine::Destroy(node);  // the routine ends with its owner
    // Destroy only marks the node until the frame ends; the second step gives the client a full
    // frame after that.
    engine.Step(0.016f);
    engine.Step(0.016f);
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_FALSE(resumed);

    // A client closed under a waiting operation finishes it.
    std::optional<HttpOperation> pending;
    {
        // The client is closed at the end of this block while the operation, held in the optional
        // outside, lives on.
        HttpClient shortLived(engine, TrustingDevCerts());
        pending.emplace(shortLived.Get(server.Root(), 30.0));
        engine.Step(0.016f);
    }
    // No step lies between the closing and this check, so the client's destruction itself must
    // have finished the operation.
    EXPECT_TRUE(pending->IsFinished());
    EXPECT_EQ(pending->Result().error, "the request was cancelled");
}

}  // namespace
