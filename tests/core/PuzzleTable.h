#pragma once
// The test table: a headless host with the generated resource folder, a fresh player record in a temporary
// data folder, and the puzzle test scene (Scene/PuzzleTest) loaded with its controller. Tests act as a player:
// taps go through the host's pointer input onto the bricks' pictures, and time moves only by stepped frames.

#include "core/GameController_Vantle.h"

#include "support/TestFiles.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace puzzletest {

struct TableOptions {
    std::uint64_t seed = 1;
    bool tutorialFinished = true;
    bool autoPlay = false;        // LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME for this table
    bool render = false;          // draw frames (screenshots)
    float frame = 1.0f / 60.0f;   // seconds per stepped frame
    bool echoLog = false;         // log lines to stderr too
};

class PuzzleTable {
public:
    explicit PuzzleTable(TableOptions options = {});
    ~PuzzleTable();
    PuzzleTable(const PuzzleTable&) = delete;
    PuzzleTable& operator=(const PuzzleTable&) = delete;

    bool IsOpen() const { return open_; }
    engine::Host& GetHost() { return *host_; }
    engine::Engine& GetEngine() { return host_->GetEngine(); }
    GameController_Vantle& Controller() { return *controller_; }
    engine::LogCapture& Log() { return log_; }

    // The controller's StartGame, then frames until the starting bricks have dropped in.
    void StartGame();
    // Replaces the board with a layout array (entry of (x, y) at x * 5 + y), as if the game had dealt it.
    void Arrange(std::span<const int> numbers);

    void Step(int frames = 1);
    void RunFor(double seconds);
    // Frames until nothing moves: no tween, no timer, no queued action, no routine (at most `maxSeconds`).
    // False when it was still moving then.
    bool Settle(double maxSeconds = 20.0);

    // A tap on the picture of the brick at `cell` through the pointer input; the frame that delivers it is
    // stepped. False when the cell is empty.
    bool Tap(engine::Vector2Int cell);
    // A tap at the centre of a brick's picture (it may be off the board, sliding).
    bool TapBrick(const NumberedBrick& brick);

    // Answers the 11 celebration if it is the top of the context stack, as its view would: the dialog closes
    // (popped) and then its action runs: going on (true) or restarting (false). False when none is open.
    bool AnswerCelebration(bool goOn);

    // The board as a layout array (0 for an empty cell).
    std::vector<int> Numbers() const;
    int NumberAt(engine::Vector2Int cell) const;
    // The cells of the bricks shown selected, in the order selectBricks holds them.
    std::vector<engine::Vector2Int> SelectedCells() const;
    // Bricks under the board area that are alive (not being destroyed).
    std::vector<NumberedBrick*> LiveBricks() const;

    // Problems with the board as it stands still: a cell without a brick, a brick in two cells, a brick whose
    // pos is not its cell or which is not drawn at its cell, a live brick off the board. Empty when sound.
    std::vector<std::string> SettledBoardProblems() const;

private:
    TableOptions options_;
    engine::LogCapture log_;
    testsupport::TempDir dataDir_;
    std::unique_ptr<engine::Host> host_;
    GameController_Vantle* controller_ = nullptr;
    bool open_ = false;
};

// The board drawn top row first, for failure messages.
std::string DrawBoard(const std::vector<int>& numbers);

// A layout array from rows as the player sees them, top row (y = 4) first.
using Rows = std::array<std::array<int, 5>, 5>;
std::vector<int> FromRows(const Rows& rowsTopFirst);

// A board without a single pair, numbers 1 to 4 (1 + (x + 2y) mod 4), with `number` put into `cells`.
std::vector<int> QuietBoardWith(int number, const std::vector<engine::Vector2Int>& cells);

}  // namespace puzzletest
