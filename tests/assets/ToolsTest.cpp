// The build tools on bad input: a mistake in a source must fail the build with a message that finds it, and must
// never leave a file behind that looks up to date.

#include "MediaFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// status is the exit code, or -1 when the command did not end by an ordinary exit, so a check for
// zero fails in that case too.
struct ToolRun {
    int status = -1;
    std::string errors;
};

class BuildTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder unique, so test processes running
        // side by side do not overwrite each other's files. Leftovers from an earlier process with
        // the same id are cleared before the folder is made.
        dir_ = fs::temp_directory_path() / ("vantle_tools_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a tool is started to read it. An existing file of that name is replaced, which lets
    // one test feed several inputs through the same path.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // Runs a tool; under the sanitizers fontconfig's cache is not counted as a leak, as in the build.
    ToolRun Tool(const std::string& program, const std::string& args) {
        const fs::path errors = dir_ / "stderr.txt";
        // The suppressions are set for this one command only. args goes in as it is because it
        // holds several arguments, so callers put their own quotes round each path. Error output
        // goes to a file, since std::system gives back nothing but a status.
        const std::string command = "LSAN_OPTIONS=suppressions='" + std::string(VANTLE_LSAN_SUPPRESSIONS) + "' '" +
                                    program + "' " + args + " 2> '" + errors.string() + "'";
        ToolRun run;
        // std::system returns a wait status rather than the exit code, so it has to be unpacked
        // with the two macros before it can be compared with 0.
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(errors);
        run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }

    // Renders entry 0 of the manifest to a path of the test's choosing: the picture lands at
    // --out, while the entry's own "out" name is what error messages quote. The SVG has to be
    // written first, beside manifest.json, because the manifests name it without a folder.
    ToolRun Art(const std::string& manifest, const std::string& out) {
        Write("manifest.json", manifest);
        return Tool(VANTLE_ART_TOOL, "--manifest '" + (dir_ / "manifest.json").string() + "' --picture 0 --out '" +
                                         (dir_ / out).string() + "'");
    }

    fs::path dir_;
};

// The placeholder stands on the second line of the text, which is why the message expected for an
// unknown name carries ":2:".
const char* kSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
  <rect width="8" height="8" fill="{{colour}}"/>
</svg>
)";

TEST_F(BuildTools, ArtRendersAPictureAtTheManifestSize) {
    Write("square.svg", kSquare);
    // The 8 by 8 drawing is asked for at 24 by 24, three times its own size, so a tool that
    // ignored the manifest's size would be caught. The last two digits of the colour, 80, are an
    // alpha of 128 out of 255.
    const ToolRun run = Art(R"({"pictures": [{"out": "T/sq", "svg": "square.svg", "size": [24, 24],
                                          "set": {"colour": "#FF000080"}}]})",
                            "sq.png");
    ASSERT_EQ(run.status, 0) << run.errors;
    const assets_test::Png png = assets_test::ReadPng(dir_ / "sq.png");
    EXPECT_EQ(png.error, "");
    EXPECT_EQ(png.width, 24);
    EXPECT_EQ(png.height, 24);
    EXPECT_EQ(png.channels, 4);  // see-through, so it keeps its alpha
}

// A picture with several bricks reads every row of the brick table, named by number, row values over defaults.
TEST_F(BuildTools, ArtPaletteNamesEveryRowOfATable) {
    Write("two.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
  <rect width="4" height="8" fill="{{base_1}}" opacity="{{ink_1}}"/>
  <rect x="4" width="4" height="8" fill="{{base_2}}" opacity="{{ink_2}}"/>
</svg>
)");
    // Row 1 has no ink and must take the default 0.5, while row 2 brings its own 1. Each
    // placeholder is the column name plus the row's n, so base_2 is the base of the row whose n is
    // 2.
    Write("manifest.json", R"({"tables": {"brick": {"defaults": {"ink": "0.5"},
                                 "rows": [{"n": "1", "base": "#FF0000"}, {"n": "2", "base": "#00FF00", "ink": "1"}]}},
                               "pictures": [{"out": "T/two", "svg": "two.svg", "size": [8, 8], "palette": "brick"}]})");
    // The filled-in SVG is written out as well, so the substituted values can be checked as text
    // instead of being worked out from pixels. Art() does not pass that option, hence the direct
    // call.
    const ToolRun run = Tool(VANTLE_ART_TOOL, "--manifest '" + (dir_ / "manifest.json").string() +
                                                  "' --picture 0 --out '" + (dir_ / "two.png").string() +
                                                  "' --svg-out '" + (dir_ / "two_out.svg").string() + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream in(dir_ / "two_out.svg");
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(svg.find(R"(fill="#FF0000" opacity="0.5")"), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"(fill="#00FF00" opacity="1")"), std::string::npos) << svg;
}

TEST_F(BuildTools, ArtFailsOnMistakesAndLeavesNoPicture) {
    struct Case {
        const char* what;
        const char* svg;
        const char* manifest;
        // A part of the expected error text, enough to lead the reader to the faulty source.
        const char* message;
    };
    // One mistake per case. In the second, the drawing is square (8 by 8) but the size asked for
    // is 16 by 8, so it could fill the picture only by being stretched or given empty bars.
    const Case cases[] = {
        {"a misspelt value", kSquare,
         R"({"pictures": [{"out": "T/sq", "svg": "square.svg", "size": [8, 8], "set": {"color": "#FF0000"}}]})",
         "square.svg (T/sq):2: unknown name 'colour'"},
        {"a size that would letterbox", kSquare,
         R"({"pictures": [{"out": "T/sq", "svg": "square.svg", "size": [16, 8], "set": {"colour": "#FF0000"}}]})",
         "does not match the size 16x8"},
        {"a broken SVG", "<svg><rect", R"({"pictures": [{"out": "T/sq", "svg": "square.svg", "size": [8, 8]}]})",
         "square.svg (T/sq)"},
        {"a row of a table it is not made from", kSquare,
         R"({"pictures": [{"out": "T/sq_{n}", "svg": "square.svg", "size": [8, 8], "for_each": "none"}]})",
         "manifest.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder and the same file names, so each pass replaces the SVG and
        // the manifest of the one before. No case may produce sq.png, so the checks below need no
        // clean-up between passes.
        Write("square.svg", c.svg);
        const ToolRun run = Art(c.manifest, "sq.png");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(dir_ / "sq.png"));
        // A partly written picture under the temporary name counts as a leftover too.
        EXPECT_FALSE(fs::exists(dir_ / "sq.png.tmp"));
    }
}

TEST_F(BuildTools, JsonCopyChecksTemplatesBeforeCopying) {
    // The uneven layout is deliberate input for the comparison below: a tool that parsed the text
    // and wrote it out again would change the spacing, and only a byte-for-byte copy passes.
    const std::string good = "{\n  \"name\": \"GameView\", \"children\": []\n}\n";
    Write("good.json", good);
    // The folder out/View does not exist yet, so the tool has to create it.
    ToolRun run = Tool(VANTLE_JSONCOPY_TOOL,
                       "'" + (dir_ / "good.json").string() + "' '" + (dir_ / "out/View/good.json").string() + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream copied(dir_ / "out/View/good.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), std::istreambuf_iterator<char>()), good);

    Write("bad.json", "{\n  \"name\": \"GameView\",\n}\n");
    run =
        Tool(VANTLE_JSONCOPY_TOOL, "'" + (dir_ / "bad.json").string() + "' '" + (dir_ / "out/bad.json").string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("bad.json"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("line 3"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir_ / "out/bad.json"));
}

TEST_F(BuildTools, SynthRefusesUnknownSoundsAndBrokenScores) {
    ToolRun run = Tool(VANTLE_SYNTH_TOOL, "--sound applause --out '" + (dir_ / "a.wav").string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("no sound called 'applause'"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir_ / "a.wav"));

    Write("score.txt", "tempo 80\nbar C : C5/3\n");
    run = Tool(VANTLE_SYNTH_TOOL, "--sound bgm --score '" + (dir_ / "score.txt").string() + "' --out '" +
                                      (dir_ / "bgm.wav").string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("score.txt:2:"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir_ / "bgm.wav"));
}

}  // namespace
