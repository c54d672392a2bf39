#pragma once
// GameController_Vantle: the puzzle controller of the game screen. It owns the board for one game at a time,
// turns taps on bricks into selections and merges, and runs the animated chain that follows a merge:
//
//   slide (stepwise) → raise the target, score → merging animation (0.25 s) → 11 check (maybe a dialog)
//   → fall → refill → end-of-game test (grey-out one brick per frame, then game over)
//
// Every step reads the board as it is when the step runs, so taps during the animations of an earlier merge
// are accepted and overlapping turns keep the board consistent. The board is `field`, addressed [x, y]; a brick
// that slides into a merge or vanishes as an 11 is off the board at once, although it stays visible until
// its animation ends. Main thread only.
//
// Every rule (which group, what a merge makes, where bricks fall, the new numbers, the end of a game, the 11)
// is asked of core/rules on the board's numbers; this class animates the answers. A turn and the tutorial's
// timed texts are flows (core/Flow.h): read top to bottom, each going on inside the callback that ends a step.

#include "core/BaseGameController.h"
#include "core/Flow.h"
#include "core/NumberedBrick.h"
#include "core/rules/PuzzleRules.h"

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/resources/SpriteResource.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class LocalizedText;
class Timer;

class GameController_Vantle : public BaseGameController {
public:
    // A brick sliding into a merge and the cells it still has to step through (the last is the target).
    struct BrickPath {
        engine::Handle<NumberedBrick> brick;
        std::vector<engine::Vector2Int> path;
    };
    using Action = std::function<void()>;
    using FallenAction = std::function<void(const std::vector<engine::Vector2Int>&)>;

    // ---- turn state and layout ----
    // Raised when a game starts and after every score change.
    engine::Event<> onUpdateState;
    // The highlighted group, in area order, and the brick whose tap made it (null: nothing selected).
    std::vector<engine::Handle<NumberedBrick>> selectBricks;
    engine::Handle<NumberedBrick> curSelect;
    // The combo banner (with a CanvasGroup; its first child is an Image) and its pictures, one per group
    // size from ComboEffectStartCnt on.
    engine::Handle<engine::Node> UI_ComboBox;
    std::vector<std::shared_ptr<const engine::Sprite>> TextEffect_image;
    int ComboEffectStartCnt = 3;
    // The banner's cheer in the player's language ("LB_COMBO_1" … "LB_COMBO_5" by group size, the last beyond).
    engine::Handle<LocalizedText> comboTxt;
    // The "+N" of a merge (a text with a CanvasGroup), rising from the merged brick and fading.
    engine::Handle<engine::Node> scorePop;
    // Why the game ended, shown over the greyed board before the game-over dialog.
    engine::Handle<engine::Node> overTip;
    // How long the reason stays before the dialog, and how close merges must follow to climb the merge sound.
    static constexpr float kOverTipSeconds = 1.2f;
    static constexpr double kChainWindowSeconds = 2.0;
    static constexpr int kMaxChainStep = 5;

    // ---- tutorial (the gate and the masks hook into taps and spawns) ----
    engine::Vector2Int guidePos{};
    engine::Handle<LocalizedText> guideTxt;  // the guide text line (the game screen's tip line)
    engine::Handle<engine::Node> hand;
    engine::Handle<engine::Node> mask;
    std::shared_ptr<Timer> _timer;
    bool isForceGuide = false;
    int guideStep = 0;

    // The board: field[x, y] at index x * rows + y; an empty handle is an empty cell.
    std::vector<engine::Handle<NumberedBrick>> field;

    // ---- board access (cells must be on the board) ----
    NumberedBrick* Get(int x, int y) const;
    NumberedBrick* Get(engine::Vector2Int cell) const { return Get(cell.x, cell.y); }
    // Stores `brick` (null empties the cell); a brick's pos becomes the cell.
    void Set(int x, int y, NumberedBrick* brick);
    void Set(engine::Vector2Int cell, NumberedBrick* brick) { Set(cell.x, cell.y, brick); }
    // Every cell, x outer and y inner, with null for an empty one. An empty action does nothing.
    void ForEach(const std::function<void(NumberedBrick*)>& action) const;
    // The cell of `brick`, or (-1, -1) when it is null or not on the board (sliding into a merge, say).
    engine::Vector2Int GetV2Int(const NumberedBrick* brick) const;
    static int GetColorIndex(int number) { return number - 1; }
    // A new brick from the template under the board area at `cell`, stored there, wired to OnClick and
    // masked while a forced tutorial step runs. Null (error logged) when there is no template or board area.
    NumberedBrick* Spawn(engine::Vector2Int cell, int number);
    // Anchors (0, 0) and the anchored position of `cell`.
    void SetBrickPos(engine::Vector2Int cell, engine::RectTransform& rect) const;
    // Destroys every brick of the previous game (every child of the board area).
    void Clear();
    // Spawns a brick for every entry above 0 of a layout array (entry of (x, y) at x * rows + y); false, with
    // nothing spawned, when its length is not columns × rows.
    bool LoadGame(std::span<const int> numbers);
    // The game keeps no saved board.
    void SaveGame() {}
    // The same-number area of `target`: each brick in search order / the cells.
    void MathcForEach(const NumberedBrick* target, const std::function<void(NumberedBrick*)>& action) const;
    std::vector<engine::Vector2Int> GetWaveAlgorithm(const NumberedBrick* target) const;

    // ---- the turn ----
    // A new game: a random board (or the tutorial board before the tutorial is done), score 0, PLAYING.
    void StartGame();
    // The tap handler of every brick.
    void OnClick(Brick* brick);
    // Merges the group at `cell` into the brick there; `done` when its fall has ended (at once when there is
    // nothing to merge).
    void Merge(engine::Vector2Int cell, Action done);
    void AnimateMerge(std::shared_ptr<std::vector<BrickPath>> paths, Action done);
    void Normalize(FallenAction done);
    void SpawnNewBricks(Action done);
    void CheckMergeBrick11(Action done);
    void ShowBrick11Effect(NumberedBrick* brick, Action done);
    void CheckGameOver();
    void ShowGrayEffect(Action done);

    // ---- the magnet and the revival ----
    // A magnet: every brick of the lowest number leaves the board, the columns fall and refill as after a merge
    // and the end of the game is tested; nothing scores. False, with nothing changed, outside play, during the
    // tutorial, while a turn runs (a merge's chain, another magnet, the starting bricks dropping in, the
    // board greying out) or when the board holds no brick.
    bool UseMagnet();
    // The game goes on after its end was offered a revival: the greyed board and the reason go, and the bricks
    // of the lowest number leave as for a magnet, so the board has room to play.
    void Revive();
    // A turn is running: something on the board is still moving or waiting to.
    bool TurnRunning() const;
    // A new brick's number: uniform in 1 .. m - 1, m the highest number on the board clamped to 4..6.
    int GetRandomNumber();
    void SpawnStartingBricks();
    void ComboAction(int count);
    // The pitch step of the merge that lands now: 1, or one more than the last (at most 5) when the last
    // merge landed within kChainWindowSeconds.
    int NextChainStep();
    void ComboActionComplete();
    void TryAutoClick();

    // ---- tutorial ----
    // The gate every tap passes first (and StartGame once with no brick); false refuses the tap.
    bool CheckGuide(NumberedBrick* brick);
    void SetGuideText(const std::string& key, float duration, Action callback);
    void StopGuideText();
    void SetHand(bool show, engine::Vector2Int cell);
    void SetMask(NumberedBrick* brick, bool on);
    void CompleteGuide();

    // The same-number area of the brick at `cell` (just [cell] for an empty cell).
    std::vector<engine::Vector2Int> GetSameNumberArea(engine::Vector2Int cell) const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // The board's numbers as the rules see them.
    rules::Board BoardNumbers() const;
    // The game's seeded generator, for the rules.
    rules::Random RandomSource();

    // ---- flows (core/Flow.h) ----
    // A tap's merge: the merge, the refill, the end-of-game test.
    core::Flow TurnFlow(engine::Vector2Int cell);
    // One merge: slide, raise and score, the 11 check, the fall; `done` after the fall.
    core::Flow MergeFlow(engine::Vector2Int cell, Action done);
    // The stepwise slide of AnimateMerge.
    core::Flow SlideFlow(std::shared_ptr<std::vector<BrickPath>> paths, Action done);
    // The 11 check of CheckMergeBrick11.
    core::Flow ElevenFlow(Action done);
    // The tutorial's timed texts: the tap hint (then the hand again, while forced, when `handAgain`), the way
    // to the second group, the four closing texts and the end of the tutorial.
    core::Flow TapHintFlow(bool handAgain);
    core::Flow SecondGroupFlow();
    core::Flow ClosingTextsFlow();

    // The first 11 of a game: the celebration dialog. Confirming restarts the game; the other choice calls
    // `goOn`.
    void OpenMerge11Celebration(Action goOn);
    void ClearSelection();
    static engine::Routine GrayRoutine(GameController_Vantle* self, Action done);
    void CompletePendingGuideText();
    // The "+N" rising from `brick`.
    void ShowScorePop(const NumberedBrick& brick, int points);
    // The hand's press-and-lift loop on its finger (its first child), or its end.
    void AnimateHand(bool on);
    // After the grey-out: the reason for a while, then the game-over dialog (unless a new game began).
    core::Flow GameOverFlow();
    // The magnet's turn: the cells' bricks vanish, the fall, the refill, the end-of-game test.
    core::Flow MagnetFlow(std::vector<engine::Vector2Int> cells);
    // Takes the lowest bricks off (as a magnet) and starts their turn; false when there is none.
    bool StartMagnetTurn();

    // Counts the turns running; a turn holds one mark while it runs. A new game counts afresh, so the marks
    // of its destroyed predecessors' turns count nothing when they go.
    class TurnMark {
    public:
        explicit TurnMark(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
        TurnMark(const TurnMark&) = delete;
        TurnMark& operator=(const TurnMark&) = delete;
        ~TurnMark() { --*count_; }

    private:
        std::shared_ptr<int> count_;
    };
    std::shared_ptr<int> turns_ = std::make_shared<int>(0);
    // Game time until which the starting bricks are still dropping in.
    double startDropsUntil_ = 0.0;

    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(x * bricksCount.y + y); }
    // The board is greying out: a later end-of-game test in the same game does not end it again.
    bool greying_ = false;
    // This game's end has been offered a revival: the next end is the end.
    bool revivalOffered_ = false;
    // Counts games, so that a game-over flow of an earlier game ends quietly.
    int gameSerial_ = 0;
    int chainStep_ = 0;
    engine::Vector2 handRest_{};
    bool handRestKnown_ = false;
    bool handTapping_ = false;
    double handTapAt_ = 0.0;
    double lastMergeAt_ = -1.0e9;
};
