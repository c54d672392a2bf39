// The turn of the puzzle controller: start, tap, merge chain, refill, end of game, combo banner, automatic play.
#include "core/GameController_Vantle.h"

#include "core/BoardGeometry.h"
#include "core/WaveAlgorithm.h"

#include "analytics/ShakeUtils.h"
#include "config/GameData.h"
#include "config/CurrentGame.h"
#include "ui/GameFlow.h"
#include "config/LocalGlobalSetting.h"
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

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr float kStartDropDelay = 0.1f;     // before the first starting brick drops in
constexpr float kStartDropStagger = 0.02f;  // between two starting bricks
constexpr float kStartDropTime = 0.2f;
constexpr float kStartDropHeight = 2000.0f;
constexpr float kTriggerRedDelay = 0.1f;
constexpr float kBrick11Vanish = 0.5f;
constexpr float kAutoClickDelay = 0.3f;
constexpr int kMergedNumber = 11;
constexpr const char* kComboIds[] = {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5"};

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
    field.assign(static_cast<std::size_t>(std::max(0, bricksCount.x * bricksCount.y)), {});
    ClearSelection();
    greying_ = false;

    CurrentGame::state = GameRunState::PLAYING;
    CurrentGame::newScoreRecord = false;
    CurrentGame::SetCurScore(0);

    if (GameData::HasFinishTutorial()) {
        SpawnStartingBricks();
    } else {
        LoadGame(TUTORIAL_BOARD);
        guideStep = 0;
        CheckGuide(nullptr);
    }
    onUpdateState.Invoke();
}

void GameController_Vantle::SpawnStartingBricks() {
    float delay = kStartDropDelay;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            NumberedBrick* brick = Spawn({x, y}, GetRandomNumber());
            if (!brick) continue;
            engine::RectTransform& rect = brick->Transform();
            const engine::Vector2 target = rect.anchoredPosition;
            rect.anchoredPosition.y += kStartDropHeight;
            delay += kStartDropStagger;
            engine::DOAnchorPos(&brick->GetNode(), target, kStartDropTime).SetDelay(delay);
        }
    }
    TryAutoClick();
}

int GameController_Vantle::GetRandomNumber() {
    int highest = 0;
    ForEach([&highest](NumberedBrick* brick) {
        if (brick) highest = std::max(highest, brick->number);
    });
    highest = std::clamp(highest, 4, 6);
    return GetEngine().GetRandom().Range(1, highest);
}

// ---- a tap ----

void GameController_Vantle::OnClick(Brick* brick) {
    auto* tapped = dynamic_cast<NumberedBrick*>(brick);
    if (CurrentGame::state != GameRunState::PLAYING) {
        engine::Log::Info("game state " + std::string(GameRunStateName(CurrentGame::state)));
        return;
    }
    if (!tapped || !CheckGuide(tapped)) return;

    if (!curSelect.IsNull()) {
        bool inSelection = false;
        for (const auto& handle : selectBricks) {
            NumberedBrick* selected = handle.Get();
            if (!selected) continue;
            selected->PlayNoSelect();
            if (selected == tapped) inSelection = true;
        }
        const NumberedBrick* current = curSelect.Get();
        const bool merge = inSelection && current && tapped->number == current->number;
        ClearSelection();
        if (merge) {
            Merge(GetV2Int(tapped), [self = engine::HandleOf(this)] {
                if (GameController_Vantle* controller = self.Get()) controller->EndTurn();
            });
            return;
        }
    }

    const engine::Vector2Int cell = GetV2Int(tapped);
    if (!IsInside(cell)) return;  // sliding into a merge or vanishing as an 11
    const std::vector<engine::Vector2Int> area = GetSameNumberArea(cell);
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

void GameController_Vantle::ClearSelection() {
    curSelect = {};
    selectBricks.clear();
}

// ---- merging one group ----

void GameController_Vantle::Merge(engine::Vector2Int cell, Action done) {
    NumberedBrick* target = IsInside(cell) ? Get(cell) : nullptr;
    const std::vector<engine::Vector2Int> area =
        target ? GetSameNumberArea(cell) : std::vector<engine::Vector2Int>{};
    if (area.size() < 2) {
        if (done) done();
        return;
    }
    const int number = target->number;
    const auto adjacent = [this](engine::Vector2Int c) { return GetAdjacentCoords(c); };
    const auto holdsNumber = [number](const NumberedBrick* brick) { return brick && brick->number == number; };

    // Every path is found on the board as it is before any cell empties.
    auto paths = std::make_shared<std::vector<BrickPath>>();
    for (std::size_t i = 1; i < area.size(); ++i) {
        std::vector<engine::Vector2Int> path = WaveAlgorithm::GetPath(GetGrid(), area[i], cell, adjacent, holdsNumber);
        if (!path.empty()) path.erase(path.begin());
        paths->push_back({engine::HandleOf(Get(area[i])), std::move(path)});
    }
    for (std::size_t i = 1; i < area.size(); ++i) Set(area[i], nullptr);

    const int groupSize = static_cast<int>(paths->size()) + 1;
    AnimateMerge(paths, [self = engine::HandleOf(this), target = engine::HandleOf(target), groupSize,
                         done = std::move(done)] {
        if (GameController_Vantle* controller = self.Get()) controller->CompleteMerge(target, groupSize, done);
    });
}

void GameController_Vantle::AnimateMerge(std::shared_ptr<std::vector<BrickPath>> paths, Action done) {
    std::stable_sort(paths->begin(), paths->end(),
                     [](const BrickPath& a, const BrickPath& b) { return a.path.size() > b.path.size(); });
    if (paths->empty() || paths->front().path.empty()) {
        for (const BrickPath& slid : *paths) {
            if (NumberedBrick* brick = slid.brick.Get()) engine::Destroy(&brick->GetNode());
        }
        if (done) done();
        return;
    }
    // The farthest bricks step first; nearer ones wait until they are as close, so all arrive together.
    const std::size_t longest = paths->front().path.size();
    auto moving = std::make_shared<int>(0);
    std::vector<std::pair<NumberedBrick*, engine::Vector2>> steps;
    for (BrickPath& slide : *paths) {
        if (slide.path.size() != longest) break;
        const engine::Vector2Int next = slide.path.front();
        slide.path.erase(slide.path.begin());
        if (NumberedBrick* brick = slide.brick.Get()) steps.emplace_back(brick, GetBrickPosition(CellPoint(next)));
    }
    *moving = static_cast<int>(steps.size());
    const auto stepped = [self = engine::HandleOf(this), paths, moving, done] {
        if (--*moving > 0) return;
        if (GameController_Vantle* controller = self.Get()) controller->AnimateMerge(paths, done);
    };
    if (steps.empty()) {
        AnimateMerge(paths, done);
        return;
    }
    for (auto& [brick, position] : steps) brick->DoLocalMove(position, stepped);
}

void GameController_Vantle::CompleteMerge(engine::Handle<NumberedBrick> targetHandle, int groupSize, Action done) {
    NumberedBrick* target = targetHandle.Get();
    // The board was cleared under the slide, or the target itself slid into a later merge meanwhile.
    if (!target || target->IsBeingDestroyed()) return;

    PlaySound(corvan::eAudioId::merge);
    const int number = target->number + 1;
    target->SetNumber(number);
    target->SetColorIndex(number - 1);
    target->GetNode().SetAsLastSibling();
    if (ShakeUtils* shake = ShakeUtils::GetSingleton()) shake->ShakeSuccess();
    if (EffectManager* effects = EffectManager::Instance()) effects->PlayEffect(WorldPoint(*target), number - 1);
    Timer::Register(kTriggerRedDelay, [] { UI::Message::Send(UI::MsgType::ON_TRIGGER_RED); });
    ComboAction(groupSize);
    target->DoMergingAnimation([self = engine::HandleOf(this), done = std::move(done)] {
        GameController_Vantle* controller = self.Get();
        if (!controller) return;
        controller->CheckMergeBrick11([self, done] {
            GameController_Vantle* again = self.Get();
            if (!again) return;
            again->Normalize([done](const std::vector<engine::Vector2Int>&) {
                if (done) done();
            });
        });
    });
    CurrentGame::SetCurScore(CurrentGame::CurScore() + number);
    onUpdateState.Invoke();
}

// ---- the 11 ----

void GameController_Vantle::CheckMergeBrick11(Action done) {
    NumberedBrick* found = nullptr;
    for (int x = 0; x < bricksCount.x && !found; ++x) {
        for (int y = 0; y < bricksCount.y && !found; ++y) {
            NumberedBrick* brick = Get(x, y);
            if (brick && brick->number >= kMergedNumber) found = brick;
        }
    }
    if (!found) {
        if (done) done();
        return;
    }
    if (GameData::HasFirshMerge11()) {
        ShowBrick11Effect(found, std::move(done));
        return;
    }
    GameData::SetHasFirshMerge11(true);
    OpenMerge11Celebration(engine::HandleOf(found), std::move(done));
}

void GameController_Vantle::OpenMerge11Celebration(engine::Handle<NumberedBrick> brick, Action done) {
    const UI::UIType& view = UI::UIType::CompetedMergeView;
    UI::DialogContext::PushDialog(
        "", "",
        [source = view.ToString()] {
            if (UI::GameFlow* flow = UI::GameFlow::Installed()) flow->RestartGame(source, 0.0f);
        },
        [self = engine::HandleOf(this), brick, done = std::move(done)] {
            GameController_Vantle* controller = self.Get();
            if (!controller) return;
            controller->ShowBrick11Effect(brick.Get(), done);
        },
        true, &view);
}

void GameController_Vantle::ShowBrick11Effect(NumberedBrick* brick, Action done) {
    if (!brick) {
        if (done) done();
        return;
    }
    const engine::Vector2Int cell = GetV2Int(brick);
    if (IsInside(cell)) Set(cell, nullptr);
    if (EffectManager* effects = EffectManager::Instance()) effects->PlayEffect(WorldPoint(*brick), brick->number);
    engine::DOScale(&brick->GetNode(), 0.0f, kBrick11Vanish).OnComplete([brick = engine::HandleOf(brick), done] {
        if (NumberedBrick* gone = brick.Get()) engine::Destroy(&gone->GetNode());
        if (done) done();
    });
}

// ---- fall and refill ----

void GameController_Vantle::Normalize(FallenAction done) {
    std::vector<engine::Vector2Int> fallen;
    bool first = true;
    auto finished = std::make_shared<std::vector<engine::Vector2Int>>();
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            NumberedBrick* brick = Get(x, y);
            if (!brick) continue;
            int to = y;
            while (to - 1 >= 0 && !Get(x, to - 1)) --to;
            if (to == y) continue;
            Set(x, y, nullptr);
            Set(x, to, brick);
            fallen.push_back({x, to});
            Action landed;
            if (first) {
                // The fall ends when the first fallen brick has landed.
                landed = [finished, done] {
                    if (done) done(*finished);
                };
                first = false;
            }
            brick->DoLocalMove(GetBrickPosition(CellPoint({x, to})),
                               [handle = engine::HandleOf(brick), landed = std::move(landed)] {
                                   if (NumberedBrick* b = handle.Get()) b->DoLandingAnimation(landed);
                               });
        }
    }
    *finished = fallen;
    if (fallen.empty() && done) done(fallen);
}

void GameController_Vantle::EndTurn() {
    SpawnNewBricks([self = engine::HandleOf(this)] {
        if (GameController_Vantle* controller = self.Get()) controller->CheckGameOver();
    });
}

void GameController_Vantle::SpawnNewBricks(Action done) {
    const int rows = bricksCount.y;
    int lowestEmpty = rows;
    bool first = true;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < bricksCount.x; ++x) {
            if (Get(x, y)) continue;
            lowestEmpty = std::min(lowestEmpty, y);
            NumberedBrick* brick = Spawn({x, y}, GetRandomNumber());
            if (!brick) continue;
            // Every new brick falls the same number of rows, so they all land together.
            brick->Transform().anchoredPosition = GetBrickPosition(CellPoint({x, y + rows - lowestEmpty}));
            Action landed;
            if (first) {
                landed = done;
                first = false;
            }
            brick->DoLocalMove(GetBrickPosition(CellPoint({x, y})),
                               [handle = engine::HandleOf(brick), landed = std::move(landed)] {
                                   if (NumberedBrick* b = handle.Get()) b->DoLandingAnimation(landed);
                               });
        }
    }
    if (first && done) done();
}

// ---- end of the game ----

void GameController_Vantle::CheckGameOver() {
    bool full = true;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            if (!Get(x, y)) {
                full = false;
                continue;
            }
            if (GetSameNumberArea({x, y}).size() >= 2) {
                TryAutoClick();
                return;
            }
        }
    }
    // A gap means another turn is still falling or refilling; its own test comes when it has filled the board.
    // One end per game, however many turns finish after it.
    if (!full || greying_ || CurrentGame::state != GameRunState::PLAYING) return;
    greying_ = true;
    PlaySound(corvan::eAudioId::end);
    ShowGrayEffect([] {
        if (UI::GameFlow* flow = UI::GameFlow::Installed()) flow->GameOver("game");
    });
}

void GameController_Vantle::ShowGrayEffect(Action done) { StartRoutine(GrayRoutine(this, std::move(done))); }

engine::Routine GameController_Vantle::GrayRoutine(GameController_Vantle* self, Action done) {
    for (int x = 0; x < self->bricksCount.x; ++x) {
        for (int y = 0; y < self->bricksCount.y; ++y) {
            co_await engine::EndOfFrame();
            if (NumberedBrick* brick = self->Get(x, y)) brick->SetGray(true);
        }
    }
    if (done) done();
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
    for (const char* id : kComboIds) engine::Tweens::KillById(id);
    banner->SetActive(false);

    if (engine::Node* first = banner->GetChild(0)) {
        if (auto* image = first->GetComponent<engine::Image>(); image && !TextEffect_image.empty()) {
            const std::size_t index = static_cast<std::size_t>(count - ComboEffectStartCnt);
            image->SetSprite(index < TextEffect_image.size() ? TextEffect_image[index] : TextEffect_image.back());
            image->SetNativeSize();
        }
    }
    banner->Transform().localScale = {0.8f, 0.8f, 0.8f};
    engine::DOScale(banner, 0.8f, 0.0f).SetId(kComboIds[0]);
    banner->SetActive(true);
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

void GameController_Vantle::ComboActionComplete() {
    if (engine::Node* banner = UI_ComboBox.Get()) banner->SetActive(false);
}

// ---- automatic play ----

void GameController_Vantle::TryAutoClick() {
    if (!LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME) return;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            NumberedBrick* brick = Get(x, y);
            if (!brick || GetSameNumberArea({x, y}).size() <= 1) continue;
            Loom::QueueOnMainThread(
                [handle = engine::HandleOf(brick)] {
                    if (NumberedBrick* target = handle.Get(); target && !target->IsBeingDestroyed())
                        target->OnPointerClick();
                },
                kAutoClickDelay);
            return;
        }
    }
}

void GameController_Vantle::OnDestroy() {
    if (_timer) Timer::Cancel(_timer, false);
}
