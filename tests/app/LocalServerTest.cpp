// Local play: tools/local-server.sh sets the reference server up once in a private folder, starts it on a free
// loopback port, the game's own client (configured as the game configures it from its command line) gets an
// enciphered reply from it, and the server is gone after stop or however the game run ends.
//
// The game does not talk to the backend at launch yet (the account comes later), so the request here is sent
// through the client library in a headless engine rather than by the game program.

#include "app/BackendOptions.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/RecordJson.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "support/TestFiles.h"
#include "ui/ContextManager.h"
#include "bus/Message.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ThirdInnerSdk::OPERATION;
using ThirdInnerSdk::VeskoHttp;

const std::filesystem::path kScript = std::filesystem::path(VANTLE_SOURCE_DIR) / "tools/local-server.sh";

// Inside single quotes the shell takes all characters literally except the quote itself. Each
// quote in the text therefore closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The permission bits alone, without the file type. A path that can't be examined gives 0, which
// matches neither 0600 nor 0700, so a missing file fails the checks as well.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// A process that has ended, reaped or not (a server left to init may stay a zombie for a while).
bool ProcessGone(pid_t pid) {
    // No stat file means the process has been reaped. If it vanishes between opening and reading,
    // the text is empty, no bracket is found, and it counts as gone too.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter follows the program name, which stands in brackets and may hold spaces or
    // brackets of its own, so the last bracket is the one to look for. In "4711 (server) Z 1" the
    // three characters after it are " Z ", a zombie.
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 1, 3, " Z ") == 0;
}

bool PortAcceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class LocalServer : public ::testing::Test {
protected:
    // Runs while the test's folder still exists, which stop needs to find the server. The pid file
    // stands for a running server, and the settings below are shared by the whole process, so they
    // are emptied as well.
    void TearDown() override {
        // Never leave a server behind, whatever failed.
        if (std::filesystem::exists(serverDir / "server.pid")) Script("stop");
        ThirdInnerSdk::VeskoDefine::Set(ThirdInnerSdk::VeskoSettings{});
        VeskoHttp::SetRootOverride("");
        VeskoHttp::SetCaFileOverride("");
    }

    // Runs the script on the test's folder (bounded in time); its exit status, with stdout and stderr in `output`.
    int Script(const std::string& arguments, std::string* output = nullptr) {
        // The arguments go in unquoted so that one text can carry several words; a caller with a
        // path in them has to quote it. If the time limit runs out, timeout gives 124 as the
        // status.
        const std::string command = "timeout 120 bash " + Quoted(kScript.string()) + " --dir " +
                                    Quoted(serverDir.string()) + " --server " + Quoted(VANTLE_SERVER_BINARY) + " " +
                                    arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string text;
        // Reading goes on until all holders of the pipe have closed it. A server left running by
        // "start" must therefore not keep this output open, or the call would not return.
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        const int status = ::pclose(pipe);
        if (output) *output = text;
        // The result of pclose is a wait status like that of std::system, so the exit code is
        // taken out of it. -1 stands for a pipe that couldn't be opened or a shell that didn't
        // exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // std::stol stops at the line break after the number. It throws if the file is missing or
    // empty, so call this only while a server is running.
    pid_t ServerPid() const { return static_cast<pid_t>(std::stol(ReadText(serverDir / "server.pid"))); }
    int ServerPort() const { return std::stoi(ReadText(serverDir / "server.port")); }

    // Must stay declared before serverDir, which is built from its path; members are initialised
    // in the order of their declaration.
    testsupport::TempDir dir;
    // The test creates none of these folders, so the script has to make the whole path itself.
    const std::filesystem::path serverDir = dir.Path() / "data/vantle-puzzle/local-server";
};

TEST_F(LocalServer, StartedItAnswersTheGamesClientAndStopEndsIt) {
    std::string output;
    ASSERT_EQ(Script("start", &output), 0) << output;
    // Read now because stopping the server removes the pid file, while the number is still needed
    // for the checks after that.
    const pid_t pid = ServerPid();
    const int port = ServerPort();
    const std::string root = "https://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_NE(output.find("serving " + root), std::string::npos) << output;
    // The folder and the five files below are open to their owner alone.
    EXPECT_EQ(Mode(serverDir), 0700u);
    for (const char* file : {"vantle-server.json", "backend.json", "certs/server.key", "certs/ca.key", "vantle-server.db"})
        EXPECT_EQ(Mode(serverDir / file), 0600u) << file;

    // As the game does it: the settings file for the cipher texts, the address and CA from the command line.
    const CommandLineResult line = ParseCommandLine(
        std::vector<std::string>{"--backend-root", root, "--ca-file", (serverDir / "certs/ca.pem").string()});
    ASSERT_TRUE(line.ok) << line.error;
    // Set before the engine is made and cleared after it is gone, so the engine's paths lead into
    // the test's folder for its whole life.
    engine::Paths::SetOverride(dir.Path());
    // The backend.json that setup writes has no root, because the port changes with each start.
    // Without --backend-root there would be no address to send to.
    ConfigureBackend(line.options, serverDir / "backend.json");

    std::vector<std::string> tips;
    // Toasts are collected only to explain a failure: the first one is printed if the reply is not
    // an account.
    UI::ContextManager::SetTipSink([&](const std::string& text, float) { tips.push_back(text); });
    std::vector<std::any> replies;
    UI::Message::Listener listener([&](const std::any& payload) { replies.push_back(payload); });
    UI::Message::AddListener(OPERATION::START_USER_ACCOUNT, listener);
    {
        // The inner block ends the engine while the listener and the tip sink are still in place,
        // and with them the local lists they write to.
        engine::Engine engine;
        engine.SetRenderingEnabled(false);
        VeskoHttp::GetSingleton()->Init();
        ThirdInnerSdk::PostUserInfo device;
        device.location = "CN";
        device.uuid = "local-play-device";
        device.product = 1;
        device.version = ThirdInnerSdk::ApplicationVersion();
        VeskoHttp::GetSingleton()->SendPost(OPERATION::START_USER_ACCOUNT, ThirdInnerSdk::WriteRecord(device));
        // The limit is wall-clock time. Game time runs ahead of it here, as each round counts 1/60
        // s but sleeps only 2 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (replies.empty() && std::chrono::steady_clock::now() < deadline) {
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The listener and the sink refer to local variables, so both are removed before the first
    // ASSERT below that could leave the function.
    UI::Message::RemoveListener(OPERATION::START_USER_ACCOUNT, listener);
    UI::ContextManager::SetTipSink(nullptr);
    engine::Paths::SetOverride({});
    ASSERT_EQ(replies.size(), 1u) << "no reply from the local server";
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // so the failure can be reported together with the toast.
    const auto* account = std::any_cast<ThirdInnerSdk::UserAccountSettings>(&replies[0]);
    ASSERT_NE(account, nullptr) << "the request failed; toasts: " << (tips.empty() ? "" : tips.front());
    EXPECT_FALSE(account->token.empty());
    // The server's data was made by this test, so it can't have seen this device before.
    EXPECT_TRUE(account->newUser);

    ASSERT_EQ(Script("stop", &output), 0) << output;
    EXPECT_NE(output.find("stopped the server (PID " + std::to_string(pid) + ")"), std::string::npos) << output;
    // The process may still be listed for a moment after stop returns, so it gets up to 10
    // seconds, looked at every 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ProcessGone(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_FALSE(PortAcceptsConnections(port));
    EXPECT_FALSE(std::filesystem::exists(serverDir / "server.pid"));
}

TEST_F(LocalServer, SetupIsMadeOnceItsSecretsAreNeverPrintedAndOneServerRunsAtATime) {
    std::string first;
    ASSERT_EQ(Script("setup", &first), 0) << first;
    // Kept from the first setup to compare at the end: a second setup and two starts must leave
    // both files as they were.
    const std::string config = ReadText(serverDir / "vantle-server.json");
    const std::string ca = ReadText(serverDir / "certs/ca.pem");
    const auto settings = ThirdInnerSdk::VeskoDefine::ReadSettingsFile(serverDir / "backend.json", nullptr);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->caFile, (serverDir / "certs/ca.pem").string());
    EXPECT_TRUE(settings->root.empty()) << "the port is chosen at each start and given on the command line";
    // A plain text search in the JSON file, which works only as long as the KEY has no characters
    // that JSON has to escape.
    EXPECT_NE(config.find(settings->KEY), std::string::npos) << "the game's cipher texts are the server's";
    EXPECT_NE(settings->KEY, "VantlePuzzle14") << "every local server makes its own";

    std::string again, started, refused;
    ASSERT_EQ(Script("setup", &again), 0) << again;
    // This server stays up until the end of the test, and TearDown stops it.
    ASSERT_EQ(Script("start", &started), 0) << started;
    EXPECT_NE(Script("start", &refused), 0) << "a second server on the same data";
    EXPECT_NE(refused.find("a local server is already running (PID " + std::to_string(ServerPid()) + ")"),
              std::string::npos) << refused;
    EXPECT_TRUE(PortAcceptsConnections(ServerPort())) << "the refused start left the running one alone";
    EXPECT_EQ(ReadText(serverDir / "vantle-server.json"), config);
    EXPECT_EQ(ReadText(serverDir / "certs/ca.pem"), ca);
    // All four outputs are searched, including that of the refused start, since an error message
    // could give the texts away too.
    for (const std::string& output : {first, again, started, refused}) {
        EXPECT_EQ(output.find(settings->KEY), std::string::npos) << output;
        EXPECT_EQ(output.find(settings->IV), std::string::npos) << output;
    }
}

TEST_F(LocalServer, RunStopsTheServerHoweverTheGameEnds) {
    // A stand-in for the game: notes what it was given and which server ran for it, then ends as told.
    const std::filesystem::path game = dir.Path() / "game.sh";
    // Writes one argument per line, so the test can check which value follows which option. The
    // pid file is copied while the game runs, because it is gone once "run" has stopped the
    // server.
    std::ofstream(game) << "#!/usr/bin/env bash\n"
                           "printf '%s\\n' \"$@\" > \"$GAME_NOTES/args\"\n"
                           "echo \"$VANTLE_BACKEND_SETTINGS\" > \"$GAME_NOTES/settings\"\n"
                           "cp \"$GAME_NOTES/../data/vantle-puzzle/local-server/server.pid\" \"$GAME_NOTES/pid\"\n"
                           "case $END in exit0) exit 0 ;; exit3) exit 3 ;; killed) kill -KILL $$ ;; esac\n";
    // Gives the script the execute permission it needs to be started as a program.
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    const std::filesystem::path notes = dir.Path() / "notes";
    std::filesystem::create_directories(notes);

    struct Case {
        const char* end;
        int status;
    };
    // A shell reports a program ended by a signal as 128 plus the signal's number, so SIGKILL,
    // which is 9, gives 137.
    for (const Case& test : {Case{"exit0", 0}, Case{"exit3", 3}, Case{"killed", 128 + SIGKILL}}) {
        SCOPED_TRACE(test.end);
        // A pid file found after the run must come from this run, not the one before. The other
        // two notes are overwritten each time.
        std::filesystem::remove(notes / "pid");
        std::string output;
        const std::string command = "run " + Quoted(game.string()) + " --headless --seed 7";
        setenv("GAME_NOTES", notes.c_str(), 1);
        setenv("END", test.end, 1);
        EXPECT_EQ(Script(command, &output), test.status) << output;
        // Taken back before the ASSERT below, which could end the test and leave them set for
        // later ones.
        unsetenv("GAME_NOTES");
        unsetenv("END");
        ASSERT_TRUE(std::filesystem::exists(notes / "pid")) << output;
        const pid_t pid = static_cast<pid_t>(std::stol(ReadText(notes / "pid")));
        EXPECT_TRUE(ProcessGone(pid)) << "run reaps the server it started";
        EXPECT_FALSE(std::filesystem::exists(serverDir / "server.pid"));
        EXPECT_NE(output.find("stopped the server (PID " + std::to_string(pid) + ")"), std::string::npos) << output;

        const std::string args = ReadText(notes / "args");
        // The port is chosen at each start and not known here, so only the beginning of the
        // address is compared.
        EXPECT_NE(args.find("--backend-root\nhttps://127.0.0.1:"), std::string::npos) << args;
        EXPECT_NE(args.find("--ca-file\n" + (serverDir / "certs/ca.pem").string() + "\n"), std::string::npos) << args;
        EXPECT_NE(args.find("--headless\n--seed\n7\n"), std::string::npos) << "the player's options come last";
        EXPECT_EQ(ReadText(notes / "settings"), (serverDir / "backend.json").string() + "\n");
    }
}

}  // namespace
