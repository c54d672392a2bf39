/*
 * Feeds argument lists, without the program name, to the command line parser and checks the
 * result: either ok with the options filled in, or not ok with an error text that names the
 * mistake. Accepted input is tried with the value as a separate argument and after an equals sign,
 * and at the edges of its range. Refused input goes through one table of arguments and expected
 * messages. Options that name an input file are checked against the disk during parsing, so the
 * tests write such files first.
 */
#include "app/CommandLine.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(CommandLine, NoArgumentsOpenTheWindowWithDefaults) {
    const CommandLineResult result = ParseCommandLine(std::vector<std::string>{});
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.options.help);
    EXPECT_FALSE(result.options.host.headless);
    // The seed and the quitting time are optionals, so "not given" stays different from a given 0.
    EXPECT_FALSE(result.options.host.seed.has_value());
    EXPECT_FLOAT_EQ(result.options.host.fixedDelta, 1.0f / 60.0f);
    EXPECT_TRUE(result.options.host.dataDir.empty());
    EXPECT_FALSE(result.options.host.quitAfter.has_value());
    EXPECT_TRUE(result.options.backendRoot.empty());
    EXPECT_TRUE(result.options.backendCaFile.empty());
    // The game, not the engine, names the window and the design.
    EXPECT_EQ(result.options.host.title, "Vantle Puzzle");
    EXPECT_EQ(result.options.host.designSize, (engine::Vector2Int{1080, 1920}));
    // Half the design size in both directions, so the window keeps the 1080 by 1920 shape: 540 /
    // 960 = 1080 / 1920.
    EXPECT_EQ(result.options.host.windowWidth, 540);
    EXPECT_EQ(result.options.host.windowHeight, 960);
}

TEST(CommandLine, EveryOptionInBothSpellings) {
    // Both lists ask for the same thing, once with each value as the next argument and once after
    // "=", and must pass the same checks.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--headless", "--seed", "42", "--dt", "0.02", "--data-dir", "/tmp/v",
                                      "--quit-after", "3.5"},
             std::vector<std::string>{"--headless", "--seed=42", "--dt=0.02", "--data-dir=/tmp/v", "--quit-after=3.5"},
         }) {
        const CommandLineResult result = ParseCommandLine(args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.options.host.headless);
        // An empty optional never equals a plain value, so this also checks that the seed was set.
        EXPECT_EQ(result.options.host.seed, 42u);
        EXPECT_FLOAT_EQ(result.options.host.fixedDelta, 0.02f);
        EXPECT_EQ(result.options.host.dataDir, "/tmp/v");
        // 3.5 has an exact binary form and can be compared directly; 0.02 above has none and needs
        // the tolerant float comparison.
        EXPECT_EQ(result.options.host.quitAfter, 3.5);
    }
    EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"-h"}).options.help);
    // The largest 64-bit seed, 2^64 - 1, must arrive without rounding. One more is refused in
    // MistakesAreNamed.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--seed", "18446744073709551615"}).options.host.seed,
              18446744073709551615u);
    // Zero is a valid time and must be kept as a set value, not taken for "no limit given".
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--quit-after", "0"}).options.host.quitAfter, 0.0);
}

TEST(CommandLine, BackendRootAndCaFile) {
    testsupport::TempDir dir;
    const std::filesystem::path ca = dir.Path() / "ca.pem";
    // An opening line with no certificate behind it is enough: the parser accepts the file without
    // a whole certificate in it.
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--backend-root", "https://127.0.0.1:8443/", "--ca-file", ca.string()},
             std::vector<std::string>{"--backend-root=https://127.0.0.1:8443/", "--ca-file=" + ca.string()},
         }) {
        const CommandLineResult result = ParseCommandLine(args);
        ASSERT_TRUE(result.ok) << result.error;
        // The parser keeps the root as typed and adds no closing "/", as the "/base" root below
        // shows.
        EXPECT_EQ(result.options.backendRoot, "https://127.0.0.1:8443/");
        EXPECT_EQ(result.options.backendCaFile, ca);
    }
    // A root with a path and without the closing "/", an IPv6 loopback root, and a later value replacing an earlier.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--backend-root", "https://h.example:1/base"}).options.backendRoot,
              "https://h.example:1/base");
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--backend-root", "https://[::1]:8443/"}).options.backendRoot,
              "https://[::1]:8443/");
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--backend-root", "https://a/", "--backend-root", "https://b/"})
                  .options.backendRoot,
              "https://b/");

    // A relative CA file is taken from the working folder and kept absolute, so nothing later depends on it.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed for this one parse and put
    // back before the ASSERT, which could leave the test early.
    std::filesystem::current_path(dir.Path());
    const CommandLineResult relative = ParseCommandLine(std::vector<std::string>{"--ca-file", "./ca.pem"});
    std::filesystem::current_path(before);
    ASSERT_TRUE(relative.ok) << relative.error;
    EXPECT_TRUE(relative.options.backendCaFile.is_absolute()) << relative.options.backendCaFile;
    EXPECT_EQ(relative.options.backendCaFile.filename(), "ca.pem");
    // Compares the files themselves, not the spelling of the paths, which may differ by a "./" or
    // a link in the temporary folder's path.
    EXPECT_TRUE(std::filesystem::equivalent(relative.options.backendCaFile, ca));
}

TEST(CommandLine, DemoAndScreenshot) {
    // The picture is written, not read, so "out" need not exist, and the path stays relative as
    // given.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--demo", "--screenshot", "out/demo.png"},
             std::vector<std::string>{"--demo", "--screenshot=out/demo.png"},
         }) {
        const CommandLineResult result = ParseCommandLine(args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.options.demo);
        EXPECT_EQ(result.options.screenshot, "out/demo.png");
    }
    const CommandLineResult none = ParseCommandLine(std::vector<std::string>{});
    EXPECT_FALSE(none.options.demo);
    EXPECT_TRUE(none.options.screenshot.empty());
}

TEST(CommandLine, AutomationOptions) {
    testsupport::TempDir dir;
    const std::filesystem::path script = dir.Path() / "run.txt";
    // A script that doesn't exist is refused, so it is written before parsing. The dump is an
    // output and needs no file yet.
    std::ofstream(script) << "wait 1\n";
    // Mixes both spellings in one list and puts --autoplay, which takes no value, before --scene:
    // the flag must not swallow the argument after it.
    const CommandLineResult result = ParseCommandLine(std::vector<std::string>{
        "--script", script.string(), "--dump=out/end.json", "--lang", "zh_CN", "--autoplay", "--scene", "PuzzleTest"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.script, script);
    EXPECT_EQ(result.options.dump, "out/end.json");
    EXPECT_EQ(result.options.lang, "zh_CN");
    EXPECT_TRUE(result.options.autoplay);
    EXPECT_EQ(result.options.scene, "PuzzleTest");
    EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"--pace", "real"}).options.host.realPace);
    // "fast" asks for what is also the default, as the run without arguments further down shows.
    EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{"--pace=fast"}).options.host.realPace);
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--renderer", "software"}).options.host.renderer,
              engine::RendererChoice::Software);
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--renderer=accelerated"}).options.host.renderer,
              engine::RendererChoice::Accelerated);
    const CommandLineResult none = ParseCommandLine(std::vector<std::string>{});
    EXPECT_FALSE(none.options.host.realPace);
    EXPECT_EQ(none.options.host.renderer, engine::RendererChoice::Auto);
    EXPECT_FALSE(none.options.autoplay);
    EXPECT_TRUE(none.options.script.empty() && none.options.dump.empty() && none.options.lang.empty() &&
                none.options.scene.empty());
}

// A number must use up its whole text and lie in range: "12x" is refused, and so is
// 18446744073709551616, which is 2^64 and one past the largest seed. An argument with a leading
// "-" after an option is still taken as its value, so "--seed -1" is a bad value, not a missing
// one. "--data-dir=" likewise has a value, an empty one, while a bare "--seed" has none.
TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the message that may stand anywhere in it, so a case can leave out the rest
        // of the wording.
        const char* error;
    };
    // A backend root must start with https, name a host and have no query, fragment, space or line
    // break. The line break case expects only the end of the message and so leaves open how the
    // break is shown. /tmp exists but is a folder, so existing is not enough for --ca-file or
    // --script. --lang and --scene take plain names: "../" is refused for both, and so is the "/"
    // in "Scene/Game".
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
        {{"--backend-root"}, "option '--backend-root' needs a value (URL)"},
        {{"--backend-root", "http://127.0.0.1:8443/"}, "bad value 'http://127.0.0.1:8443/' for --backend-root"},
        {{"--backend-root", "https://"}, "bad value 'https://' for --backend-root"},
        {{"--backend-root", "https:///api"}, "bad value 'https:///api' for --backend-root"},
        {{"--backend-root", "https://host/?a=1"}, "bad value 'https://host/?a=1' for --backend-root"},
        {{"--backend-root", "https://host/#x"}, "bad value 'https://host/#x' for --backend-root"},
        {{"--backend-root", "https://ho st/"}, "bad value 'https://ho st/' for --backend-root"},
        {{"--backend-root", "https://host/\n"}, "for --backend-root"},
        {{"--ca-file="}, "bad value '' for --ca-file"},
        {{"--ca-file", "/nonexistent/ca.pem"}, "bad value '/nonexistent/ca.pem' for --ca-file"},
        {{"--ca-file", "/tmp"}, "bad value '/tmp' for --ca-file: expected a readable PEM file"},
        {{"--demo=1"}, "option '--demo' takes no value"},
        {{"--screenshot"}, "option '--screenshot' needs a value (FILE)"},
        {{"--screenshot="}, "bad value '' for --screenshot"},
        {{"--script", "/nonexistent/run.txt"}, "bad value '/nonexistent/run.txt' for --script"},
        {{"--script", "/tmp"}, "bad value '/tmp' for --script"},
        {{"--dump="}, "bad value '' for --dump"},
        {{"--lang", "../../etc"}, "bad value '../../etc' for --lang"},
        {{"--lang="}, "bad value '' for --lang"},
        {{"--scene", "../PuzzleTest"}, "bad value '../PuzzleTest' for --scene"},
        {{"--scene", "Scene/Game"}, "bad value 'Scene/Game' for --scene"},
        {{"--autoplay=1"}, "option '--autoplay' takes no value"},
        {{"--pace", "slow"}, "bad value 'slow' for --pace: expected fast or real"},
        {{"--renderer", "gpu"}, "bad value 'gpu' for --renderer: expected auto, software or accelerated"},
    };
    for (const Case& test : cases) {
        const CommandLineResult result = ParseCommandLine(test.args);
        // front() needs at least one argument, so a new case must not have an empty list.
        EXPECT_FALSE(result.ok) << test.args.front();
        EXPECT_NE(result.error.find(test.error), std::string::npos) << "got: " << result.error;
    }
}

TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = CommandLineUsage("vantle-puzzle");
    // Options with a value are looked up together with its placeholder, so the usage must also say
    // what follows. N, URL and FILE are the same words the "needs a value" errors use.
    for (const char* option : {"--help", "--headless", "--seed N", "--dt SECONDS", "--data-dir DIR", "--quit-after SECONDS",
                               "--backend-root URL", "--ca-file FILE", "--demo", "--screenshot FILE", "--script FILE",
                               "--dump FILE", "--lang NAME", "--autoplay", "--scene NAME"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
