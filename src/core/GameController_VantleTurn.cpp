// The turn of the puzzle controller: start, tap, merge chain, refill, end of game, combo banner, automatic play.
#include "core/GameController_Vantle.h"

#include "core/BoardGeometry.h"

#include "analytics/ShakeUtils.h"
#include "config/GameData.h"
#include "config/CurrentGame.h"
#include "ui/GameFlow.h"
#include "config/LocalGlobalSetting.h"
#include "lang/LocalizedText.h"
#include "media/AudioManager.h"
#include "media/EffectManager.h"
#include "ui/DialogContext.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"
#include "util/Loom.h"
#include "util/Timer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

// Runs a game from the first drop to the game-over dialog. A first tap highlights a group and a
// second one in it starts TurnFlow, which merges, refills and tests for the end; the magnet joins
// the same path at the fall. `field` is changed before each animation starts, so overlapping turns
// plan on the board as it will be. Each step hands on a callback: calling it continues the waiting
// flow, and dropping it ends that flow. `turns_`, `greying_` and `gameSerial_` tell running turns,
// a board in its end and outdated flows apart.
constexpr float kStartDropDelay = 0.1f;     // before the first starting brick drops in
constexpr float kStartDropStagger = 0.02f;  // between two starting bricks
constexpr float kStartDropTime = 0.2f;
constexpr float kStartDropHeight = 2000.0f;
constexpr float kTriggerRedDelay = 0.1f;
constexpr float kBrick11Vanish = 0.5f;
constexpr float kAutoClickDelay = 0.3f;
constexpr float kMagnetVanish = 0.3f;
// Tween ids, so that a new banner can stop the tweens of the one before. By index: starting scale,
// fade in, grow, shrink, fade out.
constexpr const char* kComboIds[] = {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5"};
constexpr const char* kComboTexts[] = {"LB_COMBO_1", "LB_COMBO_2", "LB_COMBO_3", "LB_COMBO_4", "LB_COMBO_5"};
constexpr const char* kScorePopIds[] = {"ScorePopRise", "ScorePopFade"};
constexpr float kScorePopStart = 70.0f;
constexpr float kScorePopRise = 150.0f;
constexpr float kScorePopSeconds = 0.8f;

engine::Vector2 CellPoint(engine::Vector2Int cell) { return {static_cast<float>(cell.x), static_cast<float>(cell.y)}; }

engine::Vector3 WorldPoint(const NumberedBrick& brick) {
    const engine::Vector2 at = engine::RectLayout::WorldPosition(brick.GetNode());
    return {at.x, at.y, 0.0f};
}

void PlaySound(corvan::eAudioId id) {
    if (corvan::AudioManager* audio = corvan::AudioManager::Instance()) audio->Play(id, false, true);
}

}  // namespace

// ---- starting a game ----

void GameController_Vantle::StartGame() {
    Clear();
    GetEngine().SetTargetFrameRate(60);
    GameData::SetHasFirshMerge11(false);
    // Sized before anything is spawned, with every cell empty. The max keeps a negative product
    // from turning into a huge unsigned size.
    field.assign(static_cast<std::size_t>(std::max(0, bricksCount.x * bricksCount.y)), {});
    ClearSelection();
    greying_ = false;
    revivalOffered_ = false;
    // A GameOverFlow still waiting from the last game compares this number and stops.
    ++gameSerial_;
    // A fresh counter, not a reset to 0: marks of old turns still point at the old one. Had they
    // shared it, their going would take the count below zero, and TurnRunning could miss a turn
    // that runs.
    turns_ = std::make_shared<int>(0);
    startDropsUntil_ = 0.0;
    chainStep_ = 0;
    if (engine::Node* tip = overTip.Get(); tip && tip->ActiveSelf()) tip->SetActive(false);

    CurrentGame::state = GameRunState::PLAYING;
    CurrentGame::newScoreRecord = false;
    CurrentGame::SetCurScore(0);

    if (GameData::HasFinishTutorial()) {
        SpawnStartingBricks();
    } else {
        LoadGame(TUTORIAL_BOARD);
        guideStep = 0;
        // Step 0 of the guide points the hand at a brick and masks the others, so the tutorial
        // board has to be in place first. The call leaves `guideStep` at 1, ready for the first
        // tap.
        CheckGuide(nullptr);
    }
    // Comes last, so listeners find the new board, state and score.
    onUpdateState.Invoke();
}

void GameController_Vantle::SpawnStartingBricks() {
    // The whole board is dealt before any brick exists, so the deal does not depend on bricks
    // spawned so far.
    const rules::Board dealt = rules::StartingBoard(bricksCount.x, bricksCount.y, RandomSource());
    float delay = kStartDropDelay;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            NumberedBrick* brick = Spawn({x, y}, dealt.At({x, y}));
            if (!brick) continue;
            engine::RectTransform& rect = brick->Transform();
            // Spawn has already put the brick at its resting place; that is saved as the tween's
            // end before the brick is lifted out of view.
            const engine::Vector2 target = rect.anchoredPosition;
            rect.anchoredPosition.y += kStartDropHeight;
            delay += kStartDropStagger;
            engine::DOAnchorPos(&brick->GetNode(), target, kStartDropTime).SetDelay(delay);
        }
    }
    // The moment the last brick lands. The delay grows before each use, so the first brick waits
    // 0.12 s; with 25 bricks the last waits 0.1 + 25 * 0.02 = 0.6 s and lands at 0.8 s. Only the
    // magnet is held back until then; taps are not.
    startDropsUntil_ = GetEngine().Time() + delay + kStartDropTime;
    TryAutoClick();
}

int GameController_Vantle::GetRandomNumber() { return rules::NextNumber(BoardNumbers(), RandomSource()); }

rules::Random GameController_Vantle::RandomSource() {
    // Captured by reference, so every draw advances the game's one generator. A copy would repeat
    // the same draws at each call.
    return [&random = GetEngine().GetRandom()](int min, int maxExclusive) { return random.Range(min, maxExclusive); };
}

// ---- a tap ----

void GameController_Vantle::OnClick(Brick* brick) {
    auto* tapped = dynamic_cast<NumberedBrick*>(brick);
    if (CurrentGame::state != GameRunState::PLAYING) {
        engine::Log::Info("game state " + std::string(GameRunStateName(CurrentGame::state)));
        return;
    }
    // The gate also moves the tutorial on by one step when it accepts a tap, so it must run once
    // per tap, and only after the state test above.
    if (!tapped || !CheckGuide(tapped)) return;

    // Every tap takes the old highlight off. A tap inside the group merges it; any other tap goes
    // on below and may select a new group at once.
    if (!curSelect.IsNull()) {
        bool inSelection = false;
        for (const auto& handle : selectBricks) {
            NumberedBrick* selected = handle.Get();
            if (!selected) continue;
            selected->PlayNoSelect();
            if (selected == tapped) inSelection = true;
        }
        const NumberedBrick* current = curSelect.Get();
        // Numbers are compared again because an earlier merge may have raised a highlighted brick
        // meanwhile. If the group was picked from a 3 and the tapped brick has become a 4, the tap
        // starts a new selection instead.
        const bool merge = inSelection && current && tapped->number == current->number;
        ClearSelection();
        if (merge) {
            // Runs up to its first wait inside this call. If the brick has left the board, the
            // cell is (-1, -1): Merge calls back at once and the turn goes straight to refill and
            // test.
            TurnFlow(GetV2Int(tapped));
            return;
        }
    }

    const engine::Vector2Int cell = GetV2Int(tapped);
    if (!IsInside(cell)) return;  // sliding into a merge or vanishing as an 11
    const std::vector<engine::Vector2Int> area = GetSameNumberArea(cell);
    // A single brick cannot merge, so it is not highlighted; an older selection has been dropped
    // by now.
    if (area.size() < 2) return;

    PlaySound(corvan::eAudioId::select);
    curSelect = engine::HandleOf(tapped);
    for (const engine::Vector2Int member : area) {
        NumberedBrick* selected = Get(member);
        if (!selected) continue;
        selected->PlaySelect();
        selected->ShowLight(member, area);
        selectBricks.push_back(engine::HandleOf(selected));
    }
    // Automatic play: the same tap again merges at once.
    if (LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME) OnClick(tapped);
}

// Forgets the group without touching its looks. While the bricks stay in play, PlayNoSelect must
// be called on them first, as OnClick and StartMagnetTurn do.
void GameController_Vantle::ClearSelection() {
    curSelect = {};
    selectBricks.clear();
}

// ---- the turn of a merging tap ----
// TurnFlow: merge, refill, test. MergeFlow: slide, raise and score, merging animation, the 11, fall.

core::Flow GameController_Vantle::TurnFlow(engine::Vector2Int cell) {
    // Lives in the flow's frame, so the count drops again whether the turn runs to its end or is
    // cut off at a wait.
    const TurnMark running(turns_);
    core::Step merged(this, [&](core::Resume next) { Merge(cell, next); });
    co_await merged;
    core::Step refilled(this, [&](core::Resume next) { SpawnNewBricks(next); });
    co_await refilled;
    CheckGameOver();
}

void GameController_Vantle::Merge(engine::Vector2Int cell, Action done) { MergeFlow(cell, std::move(done)); }

core::Flow GameController_Vantle::MergeFlow(engine::Vector2Int cell, Action done) {
    const std::optional<rules::Merge> merge =
        IsInside(cell) ? rules::PlanMerge(BoardNumbers(), ToRulesCell(cell)) : std::nullopt;
    if (!merge) {
        // Has to be called even with nothing to do: a dropped callback would end the waiting
        // TurnFlow before its refill and test.
        if (done) done();
        co_return;
    }

    // The group's other bricks leave the board at once and slide into the target.
    const engine::Handle<NumberedBrick> target = engine::HandleOf(Get(cell));
    // Handles and paths are gathered while the bricks can still be found through their cells; the
    // cells are emptied in a second pass.
    auto paths = std::make_shared<std::vector<BrickPath>>();
    for (const rules::Slide& slide : merge->slides) {
        BrickPath path{engine::HandleOf(Get(ToBoardCell(slide.from))), {}};
        for (const rules::Cell step : slide.steps) path.path.push_back(ToBoardCell(step));
        paths->push_back(std::move(path));
    }
    // Done before the first wait, so a turn that overlaps the slide sees these cells as empty and
    // may let bricks fall into them or refill them. A tap on a sliding brick finds no cell.
    for (const rules::Slide& slide : merge->slides) Set(ToBoardCell(slide.from), nullptr);
    core::Step slid(this, [&](core::Resume next) { AnimateMerge(paths, next); });
    co_await slid;

    // The board was cleared under the slide, or the target itself slid into a later merge meanwhile.
    NumberedBrick* raised = target.Get();
    // Leaving without `done` is intended: the callback goes with this frame, which also ends the
    // TurnFlow behind it and releases its mark. The target is followed by handle, not by cell,
    // since another turn's fall may have moved it during the slide.
    if (!raised || raised->IsBeingDestroyed()) co_return;
    // Quick merges one after another climb the merge sound's pitch.
    if (corvan::AudioManager* audio = corvan::AudioManager::Instance())
        audio->PlayStep(corvan::eAudioId::merge, NextChainStep());
    // Taken from the brick as it is now, after the slide, not from the number it had when the
    // merge was planned.
    const int number = rules::MergedNumber(raised->number);
    raised->SetNumber(number);
    raised->SetColorIndex(GetColorIndex(number));
    raised->GetNode().SetAsLastSibling();
    if (ShakeUtils* shake = ShakeUtils::GetSingleton()) shake->ShakeSuccess();
    // The effect index is one below the new number: making an 11 plays 10 here, while its
    // vanishing plays 11 in ShowBrick11Effect.
    if (EffectManager* effects = EffectManager::Instance()) effects->PlayEffect(WorldPoint(*raised), number - 1);
    Timer::Register(kTriggerRedDelay, [] { UI::Message::Send(UI::MsgType::ON_TRIGGER_RED); });
    ComboAction(merge->GroupSize());
    // Making the step starts the animation; the wait comes further down. Score, event and pop-up
    // therefore appear while the brick is still animating.
    core::Step animated(this, [&](core::Resume next) { raised->DoMergingAnimation(next); });
    // The merge scores the number it makes, whatever the group's size; the score shows at once.
    CurrentGame::SetCurScore(CurrentGame::CurScore() + number);
    // Raised after the score is set, so listeners read the new total. In the tutorial six 1s make
    // a 2, which adds 2 points.
    onUpdateState.Invoke();
    ShowScorePop(*raised, number);
    co_await animated;

    // The 11 may wait for the celebration's answer; a restart there ends this turn.
    core::Step checked(this, [&](core::Resume next) { CheckMergeBrick11(next); });
    co_await checked;
    core::Step fallen(this, [&](core::Resume next) {
        Normalize([next](const std::vector<engine::Vector2Int>&) { next(); });
    });
    co_await fallen;
    if (done) done();
}

void GameController_Vantle::AnimateMerge(std::shared_ptr<std::vector<BrickPath>> paths, Action done) {
    SlideFlow(std::move(paths), std::move(done));
}

// Works in rounds: the bricks with the longest way left take one step, the rest wait. Ways of 3, 2
// and 1 become 2, 2, 1, then 1, 1, 1, then all arrive in the third round, so the slide takes as
// many rounds as the longest way has steps.
core::Flow GameController_Vantle::SlideFlow(std::shared_ptr<std::vector<BrickPath>> paths, Action done) {
    for (;;) {
        std::stable_sort(paths->begin(), paths->end(),
                         [](const BrickPath& a, const BrickPath& b) { return a.path.size() > b.path.size(); });
        if (paths->empty() || paths->front().path.empty()) break;
        // The farthest bricks step first; nearer ones wait until they are as close, so all arrive together.
        const std::size_t longest = paths->front().path.size();
        std::vector<std::pair<NumberedBrick*, engine::Vector2>> steps;
        for (BrickPath& slide : *paths) {
            // The list is sorted by length, so the first shorter path ends this round's group.
            if (slide.path.size() != longest) break;
            const engine::Vector2Int next = slide.path.front();
            slide.path.erase(slide.path.begin());
            if (NumberedBrick* brick = slide.brick.Get()) steps.emplace_back(brick, GetBrickPosition(CellPoint(next)));
        }
        // All bricks of this length are gone, but their paths got shorter, so the loop still comes
        // to an end. A step without moves would leave no callback to wake the flow.
        if (steps.empty()) continue;
        core::Step stepped(this, [&](core::Resume next) {
            // Shared by the callbacks of this round; the last brick to arrive starts the next one.
            // If a move's callback is dropped, the count never reaches 0 and the flow ends once no
            // callback is left.
            auto moving = std::make_shared<int>(static_cast<int>(steps.size()));
            for (auto& [brick, position] : steps) {
                brick->DoLocalMove(position, [moving, next] {
                    if (--*moving == 0) next();
                });
            }
        });
        co_await stepped;
    }
    // The bricks stay visible until all have arrived. They left `field` before the slide, so no
    // cell has to be emptied here.
    for (const BrickPath& slid : *paths) {
        if (NumberedBrick* brick = slid.brick.Get()) engine::Destroy(&brick->GetNode());
    }
    if (done) done();
}

// ---- the 11 ----

void GameController_Vantle::CheckMergeBrick11(Action done) { ElevenFlow(std::move(done)); }

core::Flow GameController_Vantle::ElevenFlow(Action done) {
    // Looks over the whole board, not just the brick raised last, and takes one find per check.
    const std::optional<rules::Cell> found = rules::FindTopNumber(BoardNumbers());
    if (!found) {
        if (done) done();
        co_return;
    }
    // Kept as a handle because the dialog may stay open for long and another turn can remove the
    // brick meanwhile; ShowBrick11Effect then gets null and simply goes on.
    const engine::Handle<NumberedBrick> brick = engine::HandleOf(Get(ToBoardCell(*found)));
    // The flag is set before the dialog opens, so a second turn that finds an 11 during the wait
    // skips the celebration. StartGame clears it.
    if (!GameData::HasFirshMerge11()) {
        // The first 11 of the game: going on removes it; a restart ends this turn here.
        GameData::SetHasFirshMerge11(true);
        core::Step answered(this, [&](core::Resume goOn) { OpenMerge11Celebration(goOn); });
        co_await answered;
    }
    ShowBrick11Effect(brick.Get(), std::move(done));
}

void GameController_Vantle::OpenMerge11Celebration(Action goOn) {
    const UI::UIType& view = UI::UIType::CompetedMergeView;
    UI::DialogContext::PushDialog(
        "", "",
        [source = view.ToString()] {
            if (UI::GameFlow* flow = UI::GameFlow::Installed()) flow->RestartGame(source, 0.0f);
        },
        std::move(goOn), true, &view);
}

void GameController_Vantle::ShowBrick11Effect(NumberedBrick* brick, Action done) {
    if (!brick) {
        if (done) done();
        return;
    }
    const engine::Vector2Int cell = GetV2Int(brick);
    // Emptied before the shrinking starts, so the brick can no longer be tapped or counted by the
    // rules. A brick that is already off the board has no cell to empty.
    if (IsInside(cell)) Set(cell, nullptr);
    if (EffectManager* effects = EffectManager::Instance()) effects->PlayEffect(WorldPoint(*brick), brick->number);
    // `done` is called at the end of the tween even if the brick itself is gone by then.
    engine::DOScale(&brick->GetNode(), 0.0f, kBrick11Vanish).OnComplete([brick = engine::HandleOf(brick), done] {
        if (NumberedBrick* gone = brick.Get()) engine::Destroy(&gone->GetNode());
        if (done) done();
    });
}

// ---- fall and refill ----

void GameController_Vantle::Normalize(FallenAction done) {
    rules::Board board = BoardNumbers();
    std::vector<engine::Vector2Int> fallen;
    bool first = true;
    // The callback is built inside the loop, before the list of cells is complete, so it holds
    // this shared list, which is filled after the loop.
    auto finished = std::make_shared<std::vector<engine::Vector2Int>>();
    for (const rules::Fall& fall : rules::Settle(board)) {
        const engine::Vector2Int to = ToBoardCell(fall.to);
        NumberedBrick* brick = Get(ToBoardCell(fall.from));
        // The old cell is emptied before the new one is filled, and both before the move starts:
        // `field` shows the settled board while the bricks are still falling.
        Set(ToBoardCell(fall.from), nullptr);
        Set(to, brick);
        fallen.push_back(to);
        Action landed;
        // Only one brick carries `done`, so it cannot be called once per brick. If that brick is
        // gone before it lands, `done` is dropped and the waiting flow ends.
        if (first) {
            // The fall ends when the first fallen brick has landed.
            landed = [finished, done] {
                if (done) done(*finished);
            };
            first = false;
        }
        brick->DoLocalMove(GetBrickPosition(CellPoint(to)),
                           [handle = engine::HandleOf(brick), landed = std::move(landed)] {
                               if (NumberedBrick* b = handle.Get()) b->DoLandingAnimation(landed);
                           });
    }
    *finished = fallen;
    // With nothing to fall no landing would ever report, so the end is reported right away with an
    // empty list.
    if (fallen.empty() && done) done(fallen);
}

void GameController_Vantle::SpawnNewBricks(Action done) {
    rules::Board board = BoardNumbers();
    bool first = true;
    for (const rules::Drop& drop : rules::Refill(board, RandomSource())) {
        const engine::Vector2Int cell = ToBoardCell(drop.cell);
        // Spawn fills the final cell at once, so the board is complete for the rules before the
        // bricks have visibly dropped in.
        NumberedBrick* brick = Spawn(cell, drop.number);
        if (!brick) continue;
        // Every new brick falls the same number of rows, so they all land together.
        brick->Transform().anchoredPosition = GetBrickPosition(CellPoint({cell.x, drop.fromRow}));
        Action landed;
        // `first` changes only after a successful spawn, so the callback goes to the first brick
        // that really exists. If there is none, the check after the loop calls `done`.
        if (first) {
            landed = done;
            first = false;
        }
        brick->DoLocalMove(GetBrickPosition(CellPoint(cell)),
                           [handle = engine::HandleOf(brick), landed = std::move(landed)] {
                               if (NumberedBrick* b = handle.Get()) b->DoLandingAnimation(landed);
                           });
    }
    if (first && done) done();
}

// ---- end of the game ----

void GameController_Vantle::CheckGameOver() {
    switch (rules::CheckTurnEnd(BoardNumbers())) {
        case rules::TurnEnd::Playing:
            TryAutoClick();
            return;
        case rules::TurnEnd::Refilling:
            // Another turn is still falling or refilling; its own test comes when it has filled the board.
            return;
        case rules::TurnEnd::Over:
            break;
    }
    // One end per game, however many turns finish after it.
    if (greying_ || CurrentGame::state != GameRunState::PLAYING) return;
    // Set before the flow starts. It turns away the end tests of other turns and, through
    // TurnRunning, the magnet, until StartGame or Revive clears it.
    greying_ = true;
    PlaySound(corvan::eAudioId::end);
    GameOverFlow();
}

core::Flow GameController_Vantle::GameOverFlow() {
    // The controller outlives a restart, so its handle alone would not stop this flow. StartGame
    // and Revive both raise the serial, and after each wait a changed value ends the flow.
    const int game = gameSerial_;
    core::Step greyed(this, [&](core::Resume next) { ShowGrayEffect(next); });
    co_await greyed;
    if (game != gameSerial_) co_return;
    // Say why the game ended before the dialog covers the board.
    engine::Node* tip = overTip.Get();
    // Without a tip node the reason and its 1.2 s are skipped and the dialog follows the grey-out
    // directly.
    if (tip) {
        tip->SetAsLastSibling();
        tip->SetActive(true);
        core::Step read(this, [&](core::Resume next) { Timer::Register(kOverTipSeconds, next, {}, false, false, this); });
        co_await read;
        if (game != gameSerial_) co_return;
    }
    UI::GameFlow* flow = UI::GameFlow::Installed();
    if (!flow) co_return;
    // One revival offer per game, so videos cannot carry a game on for ever.
    if (revivalOffered_) {
        // The second end of the same game comes here. Revive leaves `revivalOffered_` set; only
        // StartGame clears it.
        flow->GameOver("game");
        co_return;
    }
    revivalOffered_ = true;
    flow->OutOfMoves("game");
}

void GameController_Vantle::ShowGrayEffect(Action done) { StartRoutine(GrayRoutine(this, std::move(done))); }

engine::Routine GameController_Vantle::GrayRoutine(GameController_Vantle* self, Action done) {
    for (int x = 0; x < self->bricksCount.x; ++x) {
        for (int y = 0; y < self->bricksCount.y; ++y) {
            // One frame per cell, empty ones included: 25 cells take 25 frames, about 0.4 s at 60
            // frames per second. The brick is looked up after the wait, so it is the one standing
            // there in that frame.
            co_await engine::EndOfFrame();
            if (NumberedBrick* brick = self->Get(x, y)) brick->SetGray(true);
        }
    }
    if (done) done();
}

// ---- the magnet and the revival ----

bool GameController_Vantle::TurnRunning() const {
    // Three tests, because the grey-out and the starting drops hold no TurnMark of their own.
    return *turns_ > 0 || greying_ || GetEngine().Time() < startDropsUntil_;
}

bool GameController_Vantle::UseMagnet() {
    // Both refusals come before anything is changed. True only means that the magnet's turn has
    // started; its animations go on after the return.
    if (CurrentGame::state != GameRunState::PLAYING || !GameData::HasFinishTutorial() || TurnRunning()) {
        engine::Log::Info("magnet refused: the board is busy");
        return false;
    }
    if (!StartMagnetTurn()) {
        engine::Log::Info("magnet refused: nothing to take");
        return false;
    }
    return true;
}

void GameController_Vantle::Revive() {
    // The end of this game is over: a later end may come again.
    greying_ = false;
    // A GameOverFlow still waiting from the end being undone sees the new number and stops.
    ++gameSerial_;
    if (engine::Node* tip = overTip.Get(); tip && tip->ActiveSelf()) tip->SetActive(false);
    ForEach([](NumberedBrick* brick) {
        if (brick) brick->SetGray(false);
    });
    // Skips the refusals of UseMagnet on purpose of the revival: the turn starts whatever the game
    // state, and an empty board simply starts none.
    StartMagnetTurn();
}

bool GameController_Vantle::StartMagnetTurn() {
    const std::optional<rules::Magnet> magnet = rules::PlanMagnet(BoardNumbers());
    // Tested before the selection is dropped, so a refused magnet leaves the player's highlight as
    // it was.
    if (!magnet) return false;
    // A group picked before stays no more: its bricks may be among those that go.
    for (const auto& handle : selectBricks) {
        if (NumberedBrick* selected = handle.Get()) selected->PlayNoSelect();
    }
    ClearSelection();
    std::vector<engine::Vector2Int> cells;
    for (const rules::Cell cell : magnet->cells) cells.push_back(ToBoardCell(cell));
    // The cells are moved into the flow's own frame, since this function returns while the flow is
    // still waiting.
    MagnetFlow(std::move(cells));
    return true;
}

core::Flow GameController_Vantle::MagnetFlow(std::vector<engine::Vector2Int> cells) {
    // Taken before StartMagnetTurn returns, so a second magnet right after this one is refused.
    const TurnMark running(turns_);
    PlaySound(corvan::eAudioId::merge);
    if (ShakeUtils* shake = ShakeUtils::GetSingleton()) shake->ShakeSuccess();
    // The bricks leave the board at once and shrink away where they stood.
    core::Step vanished(this, [&](core::Resume next) {
        auto left = std::make_shared<int>(0);
        for (const engine::Vector2Int cell : cells) {
            NumberedBrick* brick = Get(cell);
            if (!brick) continue;
            Set(cell, nullptr);
            // Counts the bricks that really shrink; the last tween to finish lets the fall begin.
            ++*left;
            engine::DOScale(&brick->GetNode(), 0.0f, kMagnetVanish)
                .SetEase(engine::Ease::InBack)
                .OnComplete([brick = engine::HandleOf(brick), left, next] {
                    if (NumberedBrick* gone = brick.Get()) engine::Destroy(&gone->GetNode());
                    if (--*left == 0) next();
                });
        }
        // No brick was found, so no tween will report. Without this call the flow would end before
        // the fall and the refill.
        if (*left == 0) next();
    });
    co_await vanished;
    core::Step fallen(this, [&](core::Resume next) {
        Normalize([next](const std::vector<engine::Vector2Int>&) { next(); });
    });
    co_await fallen;
    core::Step refilled(this, [&](core::Resume next) { SpawnNewBricks(next); });
    co_await refilled;
    CheckGameOver();
}

// ---- combo banner ----

void GameController_Vantle::ComboAction(int count) {
    engine::Log::Info("ComboAction:" + std::to_string(count));
    if (count < ComboEffectStartCnt) {
        engine::Log::Info("ComboAction Not Reach");
        return;
    }
    engine::Node* banner = UI_ComboBox.Get();
    if (!banner) return;
    // The old banner's delayed fade-out would otherwise hide the new one too early.
    for (const char* id : kComboIds) engine::Tweens::KillById(id);
    banner->SetActive(false);

    if (engine::Node* first = banner->GetChild(0)) {
        if (auto* image = first->GetComponent<engine::Image>(); image && !TextEffect_image.empty()) {
            // Not negative, thanks to the test above. With a threshold of 3, a group of 3 takes
            // picture 0 and a group of 9 asks for picture 6; past the end of the list the last
            // picture is used.
            const std::size_t index = static_cast<std::size_t>(count - ComboEffectStartCnt);
            image->SetSprite(index < TextEffect_image.size() ? TextEffect_image[index] : TextEffect_image.back());
            image->SetNativeSize();
        }
    }
    if (LocalizedText* cheer = comboTxt.Get()) {
        const std::size_t last = std::size(kComboTexts) - 1;
        // Capped in the same way: with a threshold of 3, groups of 7 and more get LB_COMBO_5.
        cheer->SetTextID(kComboTexts[std::min(static_cast<std::size_t>(count - ComboEffectStartCnt), last)]);
    }
    banner->Transform().localScale = {0.8f, 0.8f, 0.8f};
    engine::DOScale(banner, 0.8f, 0.0f).SetId(kComboIds[0]);
    banner->SetActive(true);
    // The banner lasts one second: it fades in until 0.3 s and grows until 0.5 s, then from 0.7 s
    // to 1.0 s it fades and shrinks, after which ComboActionComplete hides it.
    if (auto* group = banner->GetComponent<engine::CanvasGroup>()) {
        engine::DOFade(group, 1.0f, 0.3f).SetId(kComboIds[1]);
        engine::DOFade(group, 0.0f, 0.3f).SetDelay(0.7f).SetId(kComboIds[4]).OnComplete(
            [self = engine::HandleOf(this)] {
                if (GameController_Vantle* controller = self.Get()) controller->ComboActionComplete();
            });
    }
    engine::DOScale(banner, 1.0f, 0.5f).SetEase(engine::Ease::OutBack).SetId(kComboIds[2]);
    engine::DOScale(banner, 0.2f, 0.3f).SetDelay(0.7f).SetEase(engine::Ease::InBack).SetId(kComboIds[3]);
}

int GameController_Vantle::NextChainStep() {
    const double now = GetEngine().Time();
    // Merges at 10.0, 11.5 and 14.0 s get steps 1, 2 and 1, as the last gap of 2.5 s is over the
    // window. From step 5 on it stays at 5. A new game sets `chainStep_` to 0, so its first merge
    // gets 1 even soon after the last.
    chainStep_ = now - lastMergeAt_ <= kChainWindowSeconds ? std::min(chainStep_ + 1, kMaxChainStep) : 1;
    lastMergeAt_ = now;
    return chainStep_;
}

void GameController_Vantle::ShowScorePop(const NumberedBrick& brick, int points) {
    engine::Node* pop = scorePop.Get();
    if (!pop) return;
    // One node serves every merge, so the rise and fade of the previous pop-up must stop before it
    // is placed again.
    for (const char* id : kScorePopIds) engine::Tweens::KillById(id);
    if (auto* text = pop->GetComponentInChildren<engine::Text>(true)) text->SetText("+" + std::to_string(points));
    pop->SetAsLastSibling();
    pop->SetActive(true);
    // It starts over the brick's top edge, so the new digit stays readable.
    const engine::Vector2 at = engine::RectLayout::WorldPosition(brick.GetNode());
    engine::RectLayout::SetWorldPosition(*pop, {at.x, at.y + kScorePopStart});
    // Read after the world position is set, because the rise is tweened in the parent's
    // coordinates from that new place.
    const engine::Vector2 from = pop->Transform().anchoredPosition;
    engine::DOAnchorPos(pop, {from.x, from.y + kScorePopRise}, kScorePopSeconds)
        .SetEase(engine::Ease::OutQuad)
        .SetId(kScorePopIds[0]);
    auto* group = pop->GetComponent<engine::CanvasGroup>();
    if (!group) return;
    // The last fade may have left the group transparent.
    group->SetAlpha(1.0f);
    engine::DOFade(group, 0.0f, kScorePopSeconds)
        .SetEase(engine::Ease::InQuad)
        .SetId(kScorePopIds[1])
        .OnComplete([handle = engine::Handle<engine::Node>(pop)] {
            if (engine::Node* done = handle.Get()) done->SetActive(false);
        });
}

void GameController_Vantle::ComboActionComplete() {
    if (engine::Node* banner = UI_ComboBox.Get()) banner->SetActive(false);
}

// ---- automatic play ----

void GameController_Vantle::TryAutoClick() {
    if (!LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME) return;
    const std::optional<rules::Cell> move = rules::FindMove(BoardNumbers());
    if (!move) return;
    Loom::QueueOnMainThread(
        [handle = engine::HandleOf(Get(ToBoardCell(*move)))] {
            // The brick may have merged or vanished during the 0.3 s, so the handle is checked
            // when the tap falls due, not when it is queued.
            if (NumberedBrick* target = handle.Get(); target && !target->IsBeingDestroyed()) target->OnPointerClick();
        },
        kAutoClickDelay);
}

void GameController_Vantle::OnDestroy() {
    // Cancelled without completing, unlike in CompletePendingGuideText, so the pending text's
    // callback does not run while the controller is going away.
    if (_timer) Timer::Cancel(_timer, false);
}
