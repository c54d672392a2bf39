// The backend settings the game hands its client at launch: the settings file, with the command line's root and
// CA file on top, seen the same way by the transport and by everything that asks the settings.

#include "app/BackendOptions.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Log.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using ThirdInnerSdk::OPERATION;
using ThirdInnerSdk::VeskoDefine;
using ThirdInnerSdk::VeskoHttp;

// Put into the settings files and later searched for in the log, so the text must not be one that
// turns up in a log line by chance.
constexpr const char* kKey = "a-local-passphrase";
// Exactly 16 characters: a shorter IV makes the settings file be refused, as the "short IV" case
// below shows.
constexpr const char* kIv = "sixteen-byte-iv!";

// The settings and overrides are set through static calls and would outlast a test, so TearDown
// empties them and no test starts with the backend of the one before.
class BackendOptions : public ::testing::Test {
protected:
    void TearDown() override {
        VeskoDefine::Set(ThirdInnerSdk::VeskoSettings{});
        VeskoHttp::SetRootOverride("");
        VeskoHttp::SetCaFileOverride("");
    }

    // Uses the same file name on each call, so a later text replaces an earlier one. The stream is
    // a temporary that closes at the end of its statement, so the file is complete when the path
    // is returned.
    std::filesystem::path WriteSettings(const std::string& text) {
        const std::filesystem::path file = dir.Path() / "backend.json";
        std::ofstream(file) << text;
        return file;
    }

    // Returns a value, so it can't use ASSERT: a parse error is recorded as a failure and the test
    // goes on with the options as they are.
    static CommandLine Line(const std::vector<std::string>& args) {
        const CommandLineResult parsed = ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        return parsed.options;
    }

    testsupport::TempDir dir;
    engine::LogCapture log;
};

TEST_F(BackendOptions, TheCommandLineGoesOverTheSettingsFileForEveryone) {
    // The root has no closing "/" and the CA path is relative. The expected values show what
    // becomes of them: the root gains its "/", and certs/ca.pem is taken from the settings file's
    // folder.
    const std::filesystem::path file = WriteSettings(std::string(R"({"root": "https://127.0.0.1:8443", "caFile": "certs/ca.pem",
        "KEY": ")") + kKey + R"(", "IV": ")" + kIv + R"("})");
    const std::filesystem::path ownCa = dir.Path() / "own-ca.pem";
    // The parser refuses a CA file it can't read, so this one must exist. The settings file's
    // certs/ca.pem is never created here and is still taken.
    std::ofstream(ownCa) << "pem";
    const std::string settingsCa = (dir.Path() / "certs/ca.pem").string();

    struct Case {
        std::vector<std::string> args;
        std::string root;
        std::string caFile;
    };
    // The cases run with no reset between them. The third therefore also shows that the root given
    // in the second is dropped again: it is back to port 8443.
    const Case cases[] = {
        {{}, "https://127.0.0.1:8443/", settingsCa},
        {{"--backend-root", "https://127.0.0.1:9000"}, "https://127.0.0.1:9000/", settingsCa},
        {{"--ca-file", ownCa.string()}, "https://127.0.0.1:8443/", ownCa.string()},
        {{"--backend-root", "https://[::1]:9000/", "--ca-file", ownCa.string()}, "https://[::1]:9000/", ownCa.string()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.args.empty() ? "no options" : test.args.front());
        ConfigureBackend(Line(test.args), file);
        EXPECT_EQ(VeskoHttp::Root(), test.root);
        EXPECT_EQ(VeskoDefine::Root(), test.root) << "the remote configuration's address follows the requests";
        EXPECT_EQ(VeskoHttp::CaFile(), test.caFile);
        EXPECT_EQ(VeskoDefine::CaFile(), test.caFile);
        EXPECT_EQ(VeskoHttp::URL(OPERATION::START_USER_ACCOUNT),
                  test.root + "api/app/fc/" + std::string(ThirdInnerSdk::OperationPath(OPERATION::START_USER_ACCOUNT)));
        EXPECT_EQ(VeskoDefine::KEY(), kKey);
        EXPECT_EQ(VeskoDefine::IV(), kIv);
        EXPECT_EQ(log.Count(engine::LogLevel::Info, "backend: " + test.root + " (CA file: " + test.caFile + ")"), 1u);
        log.Clear();
    }
}

TEST_F(BackendOptions, AFileThatCannotBeReadIsReportedAndLeftOut) {
    struct Case {
        const char* name;
        std::string text;  // "" = no such file
        const char* problem;
    };
    const Case cases[] = {
        {"missing", "", "cannot open"},
        {"not JSON", "{root:", "is not a JSON object"},
        {"short IV", std::string(R"({"root": "https://h/", "KEY": "k", "IV": "short"})"), "IV must be 16 bytes"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::filesystem::path file =
            *test.text.c_str() ? WriteSettings(test.text) : dir.Path() / "no-such-settings.json";
        ConfigureBackend(Line({}), file);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "backend settings not used: "), 1u);
        EXPECT_EQ(log.Count(test.problem), 1u);
        // The "short IV" case has a usable root, yet no address comes of it: one bad field leaves
        // out the whole file.
        EXPECT_TRUE(VeskoHttp::URL(OPERATION::START_USER_ACCOUNT).empty()) << "nothing is sent anywhere";
        EXPECT_TRUE(log.Contains("backend: none configured; requests are not sent"));

        // A root on the command line still needs the cipher texts, and says so.
        log.Clear();
        ConfigureBackend(Line({"--backend-root", "https://127.0.0.1:9000/"}), file);
        EXPECT_EQ(VeskoHttp::Root(), "https://127.0.0.1:9000/");
        EXPECT_TRUE(log.Contains("backend: no cipher settings; name a settings file in $VANTLE_BACKEND_SETTINGS"));
        // Does nothing in the "missing" case, where the file was never written; remove reports no
        // error for that.
        std::filesystem::remove(dir.Path() / "backend.json");
        log.Clear();
    }
}

TEST_F(BackendOptions, TheCipherTextsAreNeverLogged) {
    const std::filesystem::path file =
        WriteSettings(std::string(R"({"root": "https://h/", "KEY": ")") + kKey + R"(", "IV": ")" + kIv + R"("})");
    ConfigureBackend(Line({"--backend-root", "https://127.0.0.1:9000/"}), file);
    // Without this, an empty log would pass the loop below with nothing checked.
    ASSERT_FALSE(log.Lines().empty());
    for (const engine::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kIv), std::string::npos) << line.text;
    }
}

}  // namespace
