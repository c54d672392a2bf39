#pragma once
// The game screen on a headless host as the game opens it: the generated resource folder, a fresh player record
// in a temporary data folder, the Chinese language table, the scene "Game" and GameContext pushed on the real
// context stack, with the game's own view templates. Tests act as a player: taps go through the pointer input
// onto what is drawn, the back key is a key event, and time moves only by stepped frames.

#include "ui/ViewTestSupport.h"

#include "core/GameController_Vantle.h"
#include "game/GameView.h"
#include "media/AudioId.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

struct ScreenOptions {
    bool tutorialFinished = true;
    int bestScore = 0;
    bool render = false;
    const char* language = "CHINESESIMPLIFIED";
    // The real ad stack over the desktop companion layer and the native-ad slots, as the launch installs them.
    bool ads = false;
};

class GameScreenTable {
public:
    explicit GameScreenTable(ScreenOptions options = {});
    ~GameScreenTable();
    GameScreenTable(const GameScreenTable&) = delete;
    GameScreenTable& operator=(const GameScreenTable&) = delete;

    bool IsOpen() const { return open_; }
    engine::Host& GetHost() { return *host_; }
    engine::Engine& GetEngine() { return host_->GetEngine(); }
    engine::LogCapture& Log() { return log_; }

    // The live view root of `entry` (nullptr when none was made) and the game screen's parts.
    engine::Node* View(const UI::UIType& entry) const;
    GameView& Screen() const;
    GameController_Vantle& Controller() const;
    // The node at `path` below the view of `entry`; nullptr when missing.
    engine::Node* Find(const UI::UIType& entry, const std::string& path) const;
    bool Visible(const UI::UIType& entry, const std::string& path) const;
    std::string TextOf(const UI::UIType& entry, const std::string& path) const;

    // A tap on the node at `path` below the view of `entry`, as a player's finger; false when it is not on
    // screen or nothing there takes it. The frame that delivers it is stepped.
    bool Tap(const UI::UIType& entry, const std::string& path);
    // A tap on the picture of the brick at `cell`; false for an empty cell.
    bool TapCell(engine::Vector2Int cell);
    void PressBack();

    void Step(int frames = 1) { host_->RunFrames(frames); }
    void RunFor(double seconds) { host_->RunFor(seconds); }
    // Frames until no tween, timer, queued action or routine is left (at most `maxSeconds`).
    bool Settle(double maxSeconds = 20.0);

    // Replaces the board with a layout array (entry of (x, y) at x * 5 + y), as if the game had dealt it.
    void Arrange(const std::vector<int>& numbers);
    std::vector<int> Numbers() const;
    // The bricks on the board: a new board leaves every old handle empty.
    std::vector<engine::Handle<NumberedBrick>> Bricks() const;

    // Draws one frame and writes it to game-screenshots/<name>.png beside the test program (needs render).
    bool Capture(const std::string& name);

    // Entry names on the context stack, bottom first.
    std::vector<std::string> Stack() const;
    // Analytics events sent so far by name, and the sounds asked for.
    std::vector<uitest::SentEvent> Events(const std::string& name) const;
    std::vector<corvan::eAudioId> Sounds() const;

private:
    ScreenOptions options_;
    engine::LogCapture log_;
    testsupport::TempDir dataDir_;
    std::unique_ptr<engine::Host> host_;
    std::unique_ptr<uitest::TestAds> ads_;
    std::vector<uitest::SentEvent> sent_;
    bool open_ = false;
};

}  // namespace gametest
