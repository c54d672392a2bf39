// Where the game looks for its resources: the build folder's "res" beside the program, or the installed prefix's
// share/vantle-puzzle beside its bin/.
#include "app/ResourceRoot.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// FindResourceRoot is handed the program's own folder, bin, and not the prefix above it, so the
// share folder has to be found one level up. The last row expects bin/res although nothing is
// there: the result is a path to try, not proof that the folder exists.
TEST(ResourceRoot, BesideTheProgramFirstThenTheInstalledShareFolder) {
    struct Case {
        const char* name;
        bool res;        // bin/res exists
        bool share;      // share/vantle-puzzle exists
        const char* expected;
    };
    const Case cases[] = {
        {"build folder", true, false, "bin/res"},
        {"installed prefix", false, true, "share/vantle-puzzle"},
        {"both: the build folder wins", true, true, "bin/res"},
        {"neither: named where the build puts it", false, false, "bin/res"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Made anew for each row: in a shared directory the first row's bin/res would still stand
        // when the second row expects share/vantle-puzzle.
        const testsupport::TempDir dir;
        fs::create_directories(dir.Path() / "bin");
        if (test.res) fs::create_directories(dir.Path() / "bin" / "res");
        if (test.share) fs::create_directories(dir.Path() / "share" / "vantle-puzzle");
        EXPECT_EQ(FindResourceRoot(dir.Path() / "bin"), dir.Path() / test.expected);
    }
}

TEST(ResourceRoot, AFileNamedLikeTheFolderIsNotTaken) {
    const testsupport::TempDir dir;
    // A check for mere existence would take this file for the folder and return bin/res.
    testsupport::WriteFileText(dir.Path() / "bin" / "res", "not a folder");
    fs::create_directories(dir.Path() / "share" / "vantle-puzzle");
    EXPECT_EQ(FindResourceRoot(dir.Path() / "bin"), dir.Path() / "share" / "vantle-puzzle");
}

}  // namespace
