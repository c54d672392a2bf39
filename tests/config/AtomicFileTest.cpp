/*
 * Checks AtomicFile on real files: writing replaces content and sets the mode, a failed write
 * leaves the old state, reading tells a missing file from one it cannot read, and cleaning up
 * takes only its own leftovers. The tests work inside a TempFolder of their own and inspect the
 * folder as well as the results.
 */
#include "util/AtomicFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace config_test;
using fs::perms;

struct AtomicFileTest : ::testing::Test {
    TempFolder folder;
    // Built from the folder's path, so it must stay declared after it. This is only a path; no
    // file exists until a test writes one.
    fs::path file = folder.path / "prefsData.txt";
};

TEST_F(AtomicFileTest, WriteReplacesTheContentWithExactlyTheModeAskedAndLeavesNoTemporary) {
    struct Case {
        perms mode;
        mode_t umask;
    } cases[] = {
        {AtomicFile::PrivateMode, 022},
        {perms::owner_read | perms::owner_write | perms::group_read, 077},  // the umask does not narrow it
        {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, 022},
    };
    for (const Case& c : cases) {
        mode_t saved = ::umask(c.umask);
        std::string error;
        ASSERT_TRUE(AtomicFile::Write(file, "old", c.mode, &error)) << error;
        // The second write meets an existing file, so this covers replacing as well as creating.
        ASSERT_TRUE(AtomicFile::Write(file, "new content", c.mode, &error)) << error;
        ::umask(saved);
        EXPECT_EQ(ReadFileText(file), "new content");
        EXPECT_EQ(ModeOf(file), c.mode) << "asked " << int(c.mode);
    }
    std::vector<fs::path> names;
    // Lists the whole folder, so a leftover temporary would show up under whatever name it had.
    for (const auto& entry : fs::directory_iterator(folder.path)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<fs::path>{"prefsData.txt"});
}

TEST_F(AtomicFileTest, FailedWriteReportsWhyAndKeepsWhatWasThere) {
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(folder.path / "missing" / "prefsData.txt", "x", AtomicFile::PrivateMode, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder.path / "missing"));

    // A folder in the way: the rename fails, the folder and its file survive, no temporary is left.
    fs::create_directory(file);
    WriteFileText(file / "inside", "keep");
    // Emptied so that the text checked next cannot come from the first failure.
    error.clear();
    EXPECT_FALSE(AtomicFile::Write(file, "x", AtomicFile::PrivateMode, &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(file / "inside"), "keep");
    EXPECT_TRUE(FilesStartingWith(folder.path, AtomicFile::TemporaryPrefix(file)).empty());
}

TEST_F(AtomicFileTest, ReadTellsAbsentFromUnreadable) {
    EXPECT_EQ(AtomicFile::Read(file).status, FileContent::Status::Absent);

    // One mebibyte, 1048576 bytes, so a read that stops after one small buffer would be noticed.
    std::string bytes(1 << 20, 'x');
    bytes[7] = '\0';  // whole file, not up to the first NUL
    ASSERT_TRUE(AtomicFile::Write(file, bytes));
    FileContent read = AtomicFile::Read(file);
    EXPECT_EQ(read.status, FileContent::Status::Read);
    EXPECT_EQ(read.bytes, bytes);

    fs::create_directory(folder.path / "folder");
    // POSIX may let a folder be opened for reading and fail only at the read itself; both have to
    // end as Unreadable and not as an empty file.
    FileContent unreadable = AtomicFile::Read(folder.path / "folder");
    EXPECT_EQ(unreadable.status, FileContent::Status::Unreadable);
    EXPECT_FALSE(unreadable.error.empty());
}

TEST_F(AtomicFileTest, RemovesOnlyItsOwnStaleTemporaries) {
    std::string prefix = AtomicFile::TemporaryPrefix(file);
    EXPECT_EQ(prefix, ".prefsData.txt.tmp-");
    WriteFileText(file, "the file");
    WriteFileText(folder.path / (prefix + "a1B2c3"), "stale");
    // A temporary is the prefix plus exactly six characters, so matching the prefix alone would
    // delete this file too.
    WriteFileText(folder.path / (prefix + "a1B2c3d"), "not one of ours: seven characters");
    WriteFileText(folder.path / ".systemPrefs.json.tmp-a1B2c3", "another file's");

    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(file), 1);
    EXPECT_FALSE(fs::exists(folder.path / (prefix + "a1B2c3")));
    EXPECT_TRUE(fs::exists(folder.path / (prefix + "a1B2c3d")));
    EXPECT_TRUE(fs::exists(folder.path / ".systemPrefs.json.tmp-a1B2c3"));
    EXPECT_EQ(ReadFileText(file), "the file");
}

}  // namespace
