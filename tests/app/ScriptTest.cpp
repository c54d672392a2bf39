/*
 * Checks the line-based script language from its text to its effect on a running host. ParseScript
 * turns source text into commands that remember their line number and their own text, or into one
 * error message and no commands; the parsing tests stop there and need no engine. The last test
 * builds a small canvas in a headless host and passes parsed commands to ScriptRunner, which has
 * its own error for what can only go wrong while running. Both kinds of error lead with the line
 * and end with the command as written.
 */
#include "app/Script.h"

#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = ScriptCommand::Kind;

// All commands sit in one script, so the checks below go by position: 16 source lines, less the
// comment and the blank line at the top, leave 14 commands. A command added in the middle shifts
// the indexes and line numbers after it.
TEST(Script, EveryCommandWithCommentsAndBlankLines) {
    const ScriptParseResult result = ParseScript(
        "# the first merge\n"
        "\n"
        "wait 1.5\n"
        "  tap 540 960.5   # the middle\n"
        "tap-cell 1 2\r\n"
        "tap-node startBtn\n"
        "key escape\n"
        "key Up\n"
        "screenshot out/my shot.png\n"
        "dump end.json\n"
        "tap-node Music/Switch\n"
        "board 10 10 0 1 11\n"
        "wait-for Panel/startBtn 2.5\n"
        "background 3\n"
        "type  李雷 pay@example.org  # the name\n"
        "idle 2");
    ASSERT_TRUE(result.ok) << result.error;
    // Must stop the test, not just fail it: c[0] to c[13] are read unchecked below.
    ASSERT_EQ(result.commands.size(), 14u);
    const auto& c = result.commands;
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].kind, Kind::Tap);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_FLOAT_EQ(c[1].x, 540.0f);
    EXPECT_FLOAT_EQ(c[1].y, 960.5f);
    // The text has lost its indent and its trailing comment; error messages quote a command in
    // this same form.
    EXPECT_EQ(c[1].text, "tap 540 960.5");
    EXPECT_EQ(c[2].kind, Kind::TapCell);
    EXPECT_EQ(c[2].cellX, 1);
    // This source line ends in \r\n, so the carriage return must not count as part of the second
    // number.
    EXPECT_EQ(c[2].cellY, 2);
    EXPECT_EQ(c[3].kind, Kind::TapNode);
    EXPECT_EQ(c[3].name, "startBtn");
    EXPECT_EQ(c[4].kind, Kind::Key);
    EXPECT_EQ(c[4].key, SDLK_ESCAPE);
    EXPECT_EQ(c[5].key, SDLK_UP);
    EXPECT_EQ(c[6].kind, Kind::Screenshot);
    // A file name is the rest of the line, spaces included, whereas tap-node refuses a second
    // word.
    EXPECT_EQ(c[6].file, "out/my shot.png");
    EXPECT_EQ(c[7].kind, Kind::Dump);
    EXPECT_EQ(c[7].line, 10);
    EXPECT_EQ(c[7].file, "end.json");
    EXPECT_EQ(c[8].name, "Music/Switch");
    EXPECT_EQ(c[9].kind, Kind::Board);
    EXPECT_EQ(c[9].numbers, (std::vector<int>{10, 10, 0, 1, 11}));
    EXPECT_EQ(c[10].kind, Kind::WaitFor);
    EXPECT_EQ(c[10].name, "Panel/startBtn");
    EXPECT_DOUBLE_EQ(c[10].seconds, 2.5);
    EXPECT_EQ(c[11].kind, Kind::Background);
    EXPECT_DOUBLE_EQ(c[11].seconds, 3.0);
    EXPECT_EQ(c[12].kind, Kind::Type);
    EXPECT_EQ(c[12].typed, "李雷 pay@example.org") << "inner spaces kept, the comment and the ends left out";
    EXPECT_EQ(c[13].kind, Kind::Idle);
    EXPECT_DOUBLE_EQ(c[13].seconds, 2.0);
}

// Having nothing to run is a success. A failed parse leaves no commands either, so only `ok` tells
// the two apart.
TEST(Script, EmptyScriptRunsNothing) {
    for (const char* source : {"", "\n\n", "# only a comment\n   \n"}) {
        const ScriptParseResult result = ParseScript(source);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.commands.empty());
    }
}

// The expected text may be just the start of the message, since it is searched for inside the
// error. Limits are tried from both sides: background refuses -2 and 7200, as its range is 0 to
// 3600. The nan row needs a check of its own in the parser, because a plain "less than 0" test is
// false for NaN and would let it through.
TEST(Script, MistakesNameTheLineAndItsText) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\njump 3\n", "line 2: unknown command 'jump': jump 3"},
        {"wait\n", "line 1: wait takes one number of seconds, 0 or more: wait"},
        {"wait -1\n", "line 1: wait takes one number"},
        {"wait 1s\n", "line 1: wait takes one number"},
        {"wait nan\n", "line 1: wait takes one number"},
        {"# c\n\ntap 10\n", "line 3: tap takes two numbers, X and Y in design pixels: tap 10"},
        {"tap 1 2 3\n", "line 1: tap takes two numbers"},
        {"tap x 2\n", "line 1: tap takes two numbers"},
        {"tap-cell 1.5 2\n", "line 1: tap-cell takes two whole numbers"},
        {"tap-cell 1\n", "line 1: tap-cell takes two whole numbers"},
        {"tap-node\n", "line 1: tap-node takes one node name: tap-node"},
        {"tap-node a b\n", "line 1: tap-node takes one node name"},
        {"key\n", "line 1: key takes one key name"},
        {"key nokey\n", "line 1: unknown key 'nokey': key nokey"},
        {"screenshot\n", "line 1: screenshot takes a file name"},
        {"wait 1\nwait 1\nwait 1\ndump # no file\n", "line 4: dump takes a file name: dump"},
        {"TAP 1 2\n", "line 1: unknown command 'TAP'"},
        {"board\n", "line 1: board takes the numbers of the cells, each 0 (empty) to 11: board"},
        {"board 1 12\n", "line 1: board takes the numbers"},
        {"board 1 -1\n", "line 1: board takes the numbers"},
        {"board 1 2.5\n", "line 1: board takes the numbers"},
        {"wait-for startBtn\n", "line 1: wait-for takes a node name and the most seconds to wait, 0 or more: wait-for"},
        {"wait-for 5 startBtn\n", "line 1: wait-for takes a node name and the most seconds"},
        {"wait-for startBtn -1\n", "line 1: wait-for takes a node name and the most seconds"},
        {"background\n", "line 1: background takes one number of seconds, 0 to 3600: background"},
        {"background -2\n", "line 1: background takes one number"},
        {"background 7200\n", "line 1: background takes one number"},
        {"type\n", "line 1: type takes the text to type: type"},
        {"type   # nothing\n", "line 1: type takes the text to type"},
        {"idle -1\n", "line 1: idle takes one number of seconds, 0 to 3600: idle -1"},
    };
    for (const Case& test : cases) {
        const ScriptParseResult result = ParseScript(test.source);
        EXPECT_FALSE(result.ok) << test.source;
        // Good commands ahead of the mistake are dropped too: "wait 1" before "jump 3" leaves
        // nothing, so a script with a mistake cannot run halfway.
        EXPECT_TRUE(result.commands.empty()) << test.source;
        EXPECT_NE(result.error.find(test.error), std::string::npos) << "got: " << result.error;
    }
}

TEST(Script, UnreadableFileIsNamed) {
    const ScriptParseResult result = LoadScript("/nonexistent/run.txt");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent/run.txt"), std::string::npos) << result.error;
}

// Names match in either case, and both "escape" and "back" give SDLK_ESCAPE. An unknown or empty
// name gives 0, which is also SDL's code for an unknown key.
TEST(Script, KeyNames) {
    EXPECT_EQ(ScriptKeyCode("escape"), SDLK_ESCAPE);
    EXPECT_EQ(ScriptKeyCode("BACK"), SDLK_ESCAPE);
    EXPECT_EQ(ScriptKeyCode("enter"), SDLK_RETURN);
    EXPECT_EQ(ScriptKeyCode("left"), SDLK_LEFT);
    EXPECT_EQ(ScriptKeyCode("a"), SDLK_a);
    EXPECT_EQ(ScriptKeyCode("F1"), SDLK_F1);
    EXPECT_EQ(ScriptKeyCode(""), 0);
    EXPECT_EQ(ScriptKeyCode("nokey"), 0);
}

// A script types into the field it tapped; typing with no field focused stops the run and says why.
TEST(Script, TypeGoesToTheFocusedField) {
    engine::HostOptions options;
    options.headless = true;
    options.render = false;
    options.designSize = {1080, 1920};
    engine::Host host(options);
    ASSERT_TRUE(host.Open()) << host.LastError();
    engine::Engine& engine = host.GetEngine();
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>()->SetReferenceResolution({1080, 1920});
    canvas->AddComponent<engine::GraphicRaycaster>();
    engine::Node* node = canvas->CreateChild("nameIF");
    node->Transform().sizeDelta = {720, 110};
    node->AddComponent<engine::Image>();
    auto* field = node->AddComponent<engine::InputField>();
    field->SetTextComponent(node->CreateChild("Text")->AddComponent<engine::Text>());
    // The host steps once with the finished node tree before a script acts on it.
    host.Step();

    // One runner serves both scripts, so the failure of the first must not keep the second from
    // running.
    ScriptRunner runner(host, nullptr);
    // This parses without error: whether a field has focus is known only when the command runs, so
    // the runner has to report it.
    const ScriptParseResult early = ParseScript("wait 0.1\ntype 早\n");
    ASSERT_TRUE(early.ok) << early.error;
    EXPECT_FALSE(runner.Run(early.commands));
    EXPECT_EQ(runner.Error(), "line 2: no input field is focused (tap-node one first): type 早");

    const ScriptParseResult script = ParseScript("tap-node nameIF\ntype 李雷\ntype  Li Lei\nkey backspace\n");
    ASSERT_TRUE(script.ok) << script.error;
    EXPECT_TRUE(runner.Run(script.commands)) << runner.Error();
    // Each type command adds to what is there: 李雷, then Li Lei, and backspace takes off the last
    // i. The second space after "type" is not typed, or a space would stand before Li.
    EXPECT_EQ(field->GetText(), "李雷Li Le");
}

}  // namespace
