#pragma once
// Shared by the backend client tests: a headless engine stepped frame by frame while requests are in flight,
// the client's settings pointed at a server on loopback, a record of everything broadcast under the ten
// operations, and the analytics events and toasts the client produced.

#include "analytics/DesktopAnalytics.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/RecordJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/LoopbackHttpsServer.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"
#include "bus/Message.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backendtest {

using ThirdInnerSdk::OPERATION;

struct Broadcast {
    OPERATION op;
    std::any payload;  // empty: the request failed
};

struct Event {
    std::string name;
    AnalyticsTexts params;
};

class BackendClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the client at `root`, trusting `caFile` (the test CA by default), with the test cipher texts.
    void UseBackend(const std::string& root, const std::filesystem::path& caFile = {});
    // Steps frames (1/60 s each, with a short real pause) until `done`, or false after `seconds` of real time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 15);
    // Steps until `count` broadcasts have been seen (in all), then a few frames more to catch extras.
    bool StepUntilBroadcasts(std::size_t count);
    // Steps `frames` frames.
    void StepFrames(int frames);

    template <class T>
    void Send(OPERATION op, const T& record) {
        ThirdInnerSdk::VeskoHttp::GetSingleton()->SendPost(op, ThirdInnerSdk::WriteRecord(record));
    }
    // The payload of broadcast `index` as T (fails the test when it is another type or empty).
    template <class T>
    T PayloadAt(std::size_t index) const {
        if (index >= broadcasts.size()) throw std::runtime_error("no broadcast " + std::to_string(index));
        const T* record = std::any_cast<T>(&broadcasts[index].payload);
        if (!record) throw std::runtime_error("broadcast " + std::to_string(index) + " is not the expected record");
        return *record;
    }

    // Analytics events as UMeng got them, in order.
    static std::vector<Event> Events();
    static std::vector<std::string> EventNames();
    // The first event of that name (fails the test when there is none).
    static Event EventNamed(const std::string& name);
    // Everything written to the log, the analytics record and analytics.log, for searching secrets in.
    std::string EverythingLoggedOrReported() const;

    // A reply envelope enciphered as the backend sends it.
    static std::string Enciphered(const std::string& plain);

    std::vector<Broadcast> broadcasts;
    std::vector<std::string> tips;  // toasts shown, oldest first
    testsupport::TempDir dataDir;
    // Servers are declared before the engine, so the engine (and its open connections) goes first.
    std::unique_ptr<testsupport::RunningServer> reference;
    std::unique_ptr<testsupport::LoopbackHttpsServer> scripted;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine;

private:
    std::vector<std::pair<OPERATION, UI::Message::Listener>> listeners_;
};

}  // namespace backendtest
