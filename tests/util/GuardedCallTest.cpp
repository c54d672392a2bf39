/*
 * Checks the wrapper that runs a callback and keeps its exceptions from reaching the caller. The
 * form with a result type answers that type's default value on failure; the plain form can pass
 * the message to a second callback. Either way a failure leaves one error line with the message
 * and a stack trace, which the tests read back through a log capture.
 */
#include "engine/core/Log.h"
#include "util/GameUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::LogCapture;
using engine::LogLevel;

bool AskSomethingThatThrows() { throw std::runtime_error("no answer"); }

TEST(GuardedCall, ThrowingQuestionAnswersDefaultAndLogsOneLineNamingTheType) {
    LogCapture capture;
    EXPECT_FALSE(GameUtil::TryCatchAction<bool>(&AskSomethingThatThrows));
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    // Only the start and the end of the line are compared, since the stack trace between them
    // differs from build to build.
    const std::string prefix = "TryCatchAction Exception <T: 'bool' >(callback)  , error : no answer , stackTrace: ";
    EXPECT_EQ(lines[0].text.substr(0, prefix.size()), prefix) << lines[0].text;
    EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 2), " .");
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << "one line in the log file too";
}

TEST(GuardedCall, DefaultsForOtherTypesAndEmptyCallbacks) {
    LogCapture capture;
    // A thrown int carries no message, so it is logged as "unknown exception".
    EXPECT_EQ(GameUtil::TryCatchAction<int>([]() -> int { throw 7; }), 0);
    EXPECT_EQ(GameUtil::TryCatchAction<std::string>([]() -> std::string { throw std::logic_error("x"); }), "");
    EXPECT_EQ(GameUtil::TryCatchAction<int>(nullptr), 0);
    EXPECT_EQ(GameUtil::TryCatchAction<int>([] { return 42; }), 42);
    EXPECT_EQ(capture.Count(LogLevel::Error, "<T: 'int' >(callback)  , error : unknown exception , stackTrace: "), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "<T: 'std::string' >(callback)  , error : x , "), 1u);
    // Two lines for four calls: the empty callback and the one that returns 42 log nothing.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(GuardedCall, PlainCallbackLogsAndHandsTheMessageToTheFailCallback) {
    LogCapture capture;
    std::vector<std::string> failures;
    GameUtil::TryCatchAction([] { throw std::runtime_error("bridge gone"); },
                             [&](const std::string& message) { failures.push_back(message); });
    // The fail callback gets the bare exception message, without the text that surrounds it in the
    // log.
    EXPECT_EQ(failures, std::vector<std::string>{"bridge gone"});
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text.rfind("TryCatchAction Exception (callback)  , error : bridge gone , stackTrace: ", 0), 0u);

    // No exception: no fail callback, no line. Empty callback: nothing at all.
    capture.Clear();
    bool ran = false;
    GameUtil::TryCatchAction([&] { ran = true; }, [&](const std::string&) { failures.push_back("unexpected"); });
    GameUtil::TryCatchAction(nullptr, [&](const std::string&) { failures.push_back("unexpected"); });
    EXPECT_TRUE(ran);
    // Still the one entry from the first call, so neither of the last two calls reached its fail
    // callback.
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(GuardedCall, ThrowingFailCallbackDoesNotEscapeEither) {
    LogCapture capture;
    // The fail callback runs under the same guard, so its own exception is logged as a second
    // error and goes no further.
    EXPECT_NO_THROW(GameUtil::TryCatchAction([] { throw std::runtime_error("first"); },
                                             [](const std::string&) { throw std::runtime_error("second"); }));
    EXPECT_EQ(capture.Count(LogLevel::Error, "error : first"), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "error : second"), 1u);
}

TEST(GuardedCall, StackTraceNamesFrames) {
    LogCapture capture;
    GameUtil::TryCatchAction([] { throw std::runtime_error("x"); });
    // Using at() makes a missing log line fail the test with an exception instead of reading past
    // the end.
    const std::string text = capture.Lines().at(0).text;
    // The label "stackTrace: " is 12 characters long, so the trace starts right after it.
    std::string trace = text.substr(text.find("stackTrace: ") + 12);
    // The arrow stands between two frames, so finding one means that at least two were listed.
    EXPECT_NE(trace.find(" <- "), std::string::npos) << trace;
    EXPECT_EQ(trace.find("unavailable"), std::string::npos) << trace;
}

}  // namespace
