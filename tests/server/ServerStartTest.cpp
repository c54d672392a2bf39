// The server program's start, as an operator meets it: a port that is taken stops it with a clear error; its
// database, journals and log are private to its user whatever the umask; secret files others can read are named.
#include "ServerTestSupport.h"
#include "WireSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace servertest {
namespace {

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A missing file
// gives 0, which equals none of the modes expected below.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ServerStart, ASecondServerOnATakenPortExitsWithAClearError) {
    TempDir first, second;
    ServerProcess running(first.Path(), ProcessConfig(first.Path(), 0));
    int port = running.WaitUntilListening();
    ASSERT_GT(port, 0) << running.Output();

    // A folder of its own leaves the port as the only thing the two servers contend for. It is the
    // port the first one reported, since that one was started with 0.
    ServerProcess late(second.Path(), ProcessConfig(second.Path(), port));
    // WaitForExit gives 128 or more for a death by signal and -1 for a server still running, so 1
    // can only be an ordinary exit with that status.
    EXPECT_EQ(late.WaitForExit(), 1) << late.Output();
    EXPECT_NE(late.Output().find("cannot listen on 127.0.0.1:" + std::to_string(port) + ": the port is taken"),
              std::string::npos)
        << late.Output();

    TestClient client(port);
    auto answer = client.http.Get("/admin/main/VantlePuzzle/android/android_config.json");
    ASSERT_TRUE(answer) << "the first server still serves";
    EXPECT_EQ(answer->status, 200);
}

TEST(ServerStart, ItsFilesArePrivateWhateverTheUmask) {
    TempDir dir;
    // Umask 022 alone would leave ordinary new files at 0644 and folders at 0755, so the modes
    // expected below must come from the server itself. ProcessConfig already writes a `database`
    // member; the one given here follows it, and the paths below hold only if the later one
    // counts.
    ServerProcess server(dir.Path(),
                         ProcessConfig(dir.Path(), 0, R"(,"database":"data/server.db","log":{"file":"logs/server.log"})"),
                         0600, 022);
    int port = server.WaitUntilListening();
    ASSERT_GT(port, 0) << server.Output();
    TestClient(port).Start("private-files");  // a write, so the journal files are there

    const std::vector<std::pair<std::string, unsigned>> expected = {
        {"data", 0700}, {"data/server.db", 0600}, {"data/server.db-wal", 0600}, {"data/server.db-shm", 0600},
        {"logs", 0700}, {"logs/server.log", 0600},
    };
    for (const auto& [path, mode] : expected) {
        EXPECT_EQ(Mode(dir.Path() / path), mode) << path;
    }
    // The configuration was written with 0600, so no warning may appear; one about the key file
    // would fail this as well.
    EXPECT_EQ(server.Output().find("can be read by other users"), std::string::npos) << server.Output();
}

TEST(ServerStart, WarnsWhenItsConfigurationOrKeyCanBeReadByOthers) {
    TempDir dir;
    // A copy, so that its mode can be loosened without touching the key the other tests share.
    std::filesystem::copy_file(DevCerts() / "server.key", dir.Path() / "server.key");
    ::chmod((dir.Path() / "server.key").c_str(), 0640);
    // The key is named relative to the configuration's folder, while the warning is expected to
    // give its full path.
    std::string tls = R"(,"tls":{"cert":")" + (DevCerts() / "server.pem").string() + R"(","key":"server.key"})";
    ServerProcess server(dir.Path(), ProcessConfig(dir.Path(), 0, tls), 0644);
    ASSERT_GT(server.WaitUntilListening(), 0) << server.Output() << " (a warning, not a refusal)";
    std::string out = server.Output();
    EXPECT_NE(out.find("the configuration file " + (dir.Path() / "vantle-server.json").string() +
                       " can be read by other users (mode 0644)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("the key file " + (dir.Path() / "server.key").string() + " can be read by other users (mode 0640)"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace servertest
