#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, NoArgumentsOpenTheWindowWithDefaults) {
    const CommandLineResult result = ParseCommandLine(std::vector<std::string>{});
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.options.help);
    EXPECT_FALSE(result.options.host.headless);
    EXPECT_FALSE(result.options.host.seed.has_value());
    EXPECT_FLOAT_EQ(result.options.host.fixedDelta, 1.0f / 60.0f);
    EXPECT_TRUE(result.options.host.dataDir.empty());
    EXPECT_FALSE(result.options.host.quitAfter.has_value());
}

TEST(CommandLine, EveryOptionInBothSpellings) {
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--headless", "--seed", "42", "--dt", "0.02", "--data-dir", "/tmp/v",
                                      "--quit-after", "3.5"},
             std::vector<std::string>{"--headless", "--seed=42", "--dt=0.02", "--data-dir=/tmp/v", "--quit-after=3.5"},
         }) {
        const CommandLineResult result = ParseCommandLine(args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.options.host.headless);
        EXPECT_EQ(result.options.host.seed, 42u);
        EXPECT_FLOAT_EQ(result.options.host.fixedDelta, 0.02f);
        EXPECT_EQ(result.options.host.dataDir, "/tmp/v");
        EXPECT_EQ(result.options.host.quitAfter, 3.5);
    }
    EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"-h"}).options.help);
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--seed", "18446744073709551615"}).options.host.seed,
              18446744073709551615u);
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--quit-after", "0"}).options.host.quitAfter, 0.0);
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--window"}, "unknown option '--window'"},
        {{"headless"}, "unexpected argument 'headless'"},
        {{"--seed"}, "option '--seed' needs a value (N)"},
        {{"--seed", "-1"}, "bad value '-1' for --seed"},
        {{"--seed", "12x"}, "bad value '12x' for --seed"},
        {{"--seed", "18446744073709551616"}, "bad value '18446744073709551616' for --seed"},
        {{"--dt", "0"}, "bad value '0' for --dt"},
        {{"--dt", "2"}, "bad value '2' for --dt"},
        {{"--dt", "nan"}, "bad value 'nan' for --dt"},
        {{"--quit-after", "-1"}, "bad value '-1' for --quit-after"},
        {{"--quit-after", "inf"}, "bad value 'inf' for --quit-after"},
        {{"--data-dir="}, "bad value '' for --data-dir"},
        {{"--headless=yes"}, "option '--headless' takes no value"},
    };
    for (const Case& test : cases) {
        const CommandLineResult result = ParseCommandLine(test.args);
        EXPECT_FALSE(result.ok) << test.args.front();
        EXPECT_NE(result.error.find(test.error), std::string::npos) << "got: " << result.error;
    }
}

TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = CommandLineUsage("vantle-puzzle");
    for (const char* option : {"--help", "--headless", "--seed N", "--dt SECONDS", "--data-dir DIR", "--quit-after SECONDS"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
