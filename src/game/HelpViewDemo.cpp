/*
 * Plays the merge demonstration of the help pages as a loop of scripted steps. The events of the
 * "Demo" animation arrive in OnAnimationEvent: Refresh puts everything back, OpenSelect outlines
 * the bricks about to merge, and Step2 runs the merge and the refill as a chain of tweens, each
 * started by the end of the one before. Grid bricks are hidden and moved but never destroyed, and
 * their x, y and anchorPos stay fixed, so each round can start from the same picture. Bricks made
 * for the refill are listed in gos and go back to cache in Clean.
 */
#include "game/HelpViewDemo.h"

#include "core/BrickLight.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Instantiate.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <utility>

// ---- HelpBrick ----

void HelpBrick::Awake() {
    // The place given by the template becomes the brick's home. Moves aim at homes and
    // HelpBricks::Refresh returns bricks to them, so this has to be read before anything moves the
    // brick.
    anchorPos = GetNode().Transform().anchoredPosition;
    if (engine::Image* image = img.Get()) image->SetColor(engine::Color::White());
}

void HelpBrick::SetNumber(int value) {
    number = value;
    Refresh();
}

void HelpBrick::SetIsSelect(bool value) {
    isSelect = value;
    Refresh();
}

void HelpBrick::Refresh(int newNumber, bool selected) {
    number = newNumber;
    Refresh();
    isSelect = selected;
    Refresh();
}

void HelpBrick::Refresh() {
    if (!helpBricks) {
        if (engine::Node* parent = GetNode().Parent())
            helpBricks = engine::HandleOf(parent->GetComponentInParent<HelpBricks>(true));
    }
    // Number 1 uses sprite 0. With three sprites, number 5 is held to index 2 and number 0 to
    // index 0. An empty list keeps the present sprite, and must be ruled out first because clamp
    // needs its upper bound not to be below the lower one.
    const auto& sprites = isSelect ? selectSprite : defaultSprite;
    if (engine::Image* image = img.Get(); image && !sprites.empty())
        image->SetSprite(sprites[static_cast<std::size_t>(std::clamp(number - 1, 0, static_cast<int>(sprites.size()) - 1))]);
    if (isSelect) {
        HelpBricks* demo = helpBricks.Get();
        // The light is fetched on the first selection and then kept; deselecting only hides it.
        if (!brickLight && demo) brickLight = engine::HandleOf(demo->GetLight(*this));
        if (BrickLight* light = brickLight.Get()) {
            // A side shows where the neighbour there is missing or carries another number.
            const auto open = [this](const engine::Handle<HelpBrick>& side) {
                const HelpBrick* other = side.Get();
                return !other || !other->GetNode().ActiveInHierarchy() || other->number != number;
            };
            // Only this brick's outline is worked out. After a change of number, selected
            // neighbours need a Refresh of their own to open or close the shared side.
            light->SetLeft(open(left));
            light->SetRight(open(right));
            light->SetTop(open(top));
            light->SetBottom(open(bottom));
            light->CheckCornor();
        }
    } else if (BrickLight* light = brickLight.Get()) {
        light->HideAll();
    }
}

// ---- HelpBricks ----

void RegisterHelpDemoComponents() {
    // HelpView.cpp calls this from a namespace-scope initialiser, so it can run before main.
    static const bool registered = [] {
        engine::RegisterComponent<HelpBrick>("HelpBrick")
            .Field("img", &HelpBrick::img)
            .Field("defaultSprite", &HelpBrick::defaultSprite)
            .Field("selectSprite", &HelpBrick::selectSprite)
            .Field("brickLight", &HelpBrick::brickLight)
            .Field("helpBricks", &HelpBrick::helpBricks)
            .Field("number", &HelpBrick::number)
            .Field("isSelect", &HelpBrick::isSelect)
            .Field("x", &HelpBrick::x)
            .Field("y", &HelpBrick::y)
            .Field("left", &HelpBrick::left)
            .Field("right", &HelpBrick::right)
            .Field("top", &HelpBrick::top)
            .Field("bottom", &HelpBrick::bottom);
        engine::RegisterComponent<HelpBricks>("HelpBricks")
            .Field("bricks", &HelpBricks::bricks)
            .Field("mergeBricks", &HelpBricks::mergeBricks)
            .Field("lightTemplate", &HelpBricks::lightTemplate);
        return true;
    }();
    (void)registered;
}

void HelpBricks::OnEnable() {
    // Each time the page shows, the demo starts again from its first frame, whose "Refresh" puts the bricks
    // home (in this frame's animation, before anything is drawn; the bricks learn their homes after this).
    if (engine::Animator* animator = GetNode().GetComponent<engine::Animator>()) animator->Play("Demo", -1, 0.0f);
}

// The names must match the events in the animation; an unknown one is ignored.
void HelpBricks::OnAnimationEvent(std::string_view function) {
    if (function == "Refresh") Refresh();
    else if (function == "OpenSelect") OpenSelect();
    else if (function == "Step2") Step2();
}

// Finds a grid brick by its fixed cell, not by where it is now: after (0, 1) has moved to the home
// of (1, 1), Get(0, 1) still returns that same brick. Null when no brick has the cell, which Move
// and Gen accept.
HelpBrick* HelpBricks::Get(int x, int y) const {
    for (const auto& handle : bricks) {
        HelpBrick* brick = handle.Get();
        if (brick && brick->x == x && brick->y == y) return brick;
    }
    return nullptr;
}

HelpBrick* HelpBricks::MergeBrick(int index) const {
    return index >= 0 && index < static_cast<int>(mergeBricks.size()) ? mergeBricks[static_cast<std::size_t>(index)].Get()
                                                                      : nullptr;
}

void HelpBricks::Refresh() {
    for (const auto& handle : bricks) {
        HelpBrick* brick = handle.Get();
        if (!brick) continue;
        engine::Node& node = brick->GetNode();
        engine::Tweens::KillByTarget(&node);  // a move of the last round must not carry it off again
        node.SetActive(true);
        node.Transform().anchoredPosition = brick->anchorPos;
    }
    HideSelect();
    // Step2 leaves this brick at 2, so the next round needs it back at 1.
    if (HelpBrick* target = MergeBrick(4)) target->SetNumber(1);
    Clean();
}

// Stops the tween before a node is put away, so that it cannot move the node once Gen has reused
// it. Handles whose node is gone are dropped.
void HelpBricks::Clean() {
    for (const auto& handle : gos) {
        if (engine::Node* node = handle.Get()) {
            engine::Tweens::KillByTarget(node);
            node->SetActive(false);
            cache.push_back(handle);
        }
    }
    gos.clear();
}

void HelpBricks::OpenSelect() {
    for (const auto& handle : mergeBricks) {
        if (HelpBrick* brick = handle.Get()) brick->SetIsSelect(true);
    }
}

void HelpBricks::HideSelect() {
    for (const auto& handle : mergeBricks) {
        if (HelpBrick* brick = handle.Get()) brick->SetIsSelect(false);
    }
}

// Aims at the home of b, wherever b is at the moment and even if it is hidden. If either brick is
// missing, done is not called, so the chain waiting on it ends there.
void HelpBricks::Move(HelpBrick* a, HelpBrick* b, std::function<void()> done) {
    if (!a || !b) return;
    engine::Tween move = engine::DOAnchorPos(&a->GetNode(), b->anchorPos, kMoveSeconds);
    if (done) move.OnComplete(std::move(done));
}

void HelpBricks::Merge(int index, int toIndex, std::function<void()> done) {
    HelpBrick* from = MergeBrick(index);
    // The brick vanishes as it arrives, before done starts the next step. The handle covers a
    // brick destroyed during the move.
    Move(from, MergeBrick(toIndex), [brick = engine::HandleOf(from), done = std::move(done)] {
        if (HelpBrick* moved = brick.Get()) moved->GetNode().SetActive(false);
        if (done) done();
    });
}

void HelpBricks::Gen(int x, int y) {
    HelpBrick* home = Get(x, y);
    HelpBrick* first = bricks.empty() ? nullptr : bricks.front().Get();
    if (!home || !first) return;
    engine::Node* node = nullptr;
    // Cached handles may have lost their node, so they are taken out until a live one turns up.
    while (!node && !cache.empty()) {
        node = cache.front().Get();
        cache.pop_front();
    }
    if (!node) node = engine::Instantiate(first->GetNode(), first->GetNode().Parent(), true);
    if (!node) return;
    node->SetActive(true);
    // Listed before the component check below, so that Clean collects the node even if this
    // returns early.
    gos.push_back(engine::HandleOf(node));
    HelpBrick* made = node->GetComponent<HelpBrick>();
    if (!made) return;
    // A made brick is no cell of the grid: the script never looks it up.
    made->x = made->y = -1;
    // Cleared before Refresh, which would otherwise call HideAll on whatever light this handle
    // holds. A light is requested again if the brick is ever selected.
    made->brickLight = {};
    made->Refresh(GetEngine().GetRandom().Range(1, 3), false);
    // Starts kDropHeight above the cell's home, and the Move below lets it fall into place.
    node->Transform().anchoredPosition = {home->anchorPos.x, home->anchorPos.y + kDropHeight};
    made->anchorPos = home->anchorPos;
    Move(made, home, {});
}

BrickLight* HelpBricks::GetLight(HelpBrick& brick) {
    engine::Node* parent = brick.GetNode().Parent();
    engine::Node* node = nullptr;
    while (!node && !cacheLight.empty()) {
        node = cacheLight.front().Get();
        cacheLight.pop_front();
    }
    if (node) node->SetParent(parent);
    else node = lightTemplate.Instantiate(parent, true);
    if (!node) return nullptr;
    node->SetActive(true);
    // An anchored position counts from the anchors, so both are copied, under the same parent, to
    // lay the light over the brick. This happens once: the light does not follow a brick that
    // moves.
    engine::RectTransform& rect = node->Transform();
    rect.anchorMin = brick.GetNode().Transform().anchorMin;
    rect.anchorMax = brick.GetNode().Transform().anchorMax;
    rect.anchoredPosition = brick.GetNode().Transform().anchoredPosition;
    rect.localScale = {kLightScale, kLightScale, 1.0f};
    node->SetAsLastSibling();
    return node->GetComponent<BrickLight>();
}

void HelpBricks::PutLight(BrickLight* light) {
    if (!light) return;
    light->HideAll();
    light->GetNode().SetActive(false);
    cacheLight.push_back(engine::HandleOf(&light->GetNode()));
}

// Two chains run side by side over the indices of mergeBricks, 0 to 1 to 4 and 2 to 3 to 4. The
// outlines go first, because the lights would stay behind when the bricks leave.
void HelpBricks::Step2() {
    HideSelect();
    // The callbacks run in later frames, when the demo may be gone, so each one checks this handle
    // again.
    const auto self = engine::HandleOf(this);
    Merge(0, 1, [self] {
        if (HelpBricks* demo = self.Get()) demo->Merge(1, 4, {});
    });
    Merge(2, 3, [self] {
        HelpBricks* demo = self.Get();
        if (!demo) return;
        demo->Merge(3, 4, [self] {
            HelpBricks* after = self.Get();
            if (!after) return;
            // The end of the second chain alone turns the target to 2 and starts the refill.
            if (HelpBrick* target = after->MergeBrick(4)) target->SetNumber(2);
            after->Move(after->Get(0, 1), after->Get(1, 1), [self] {
                HelpBricks* again = self.Get();
                if (!again) return;
                again->Gen(0, 1);
                // The same brick moves a second time, on from the home of (1, 1) to that of (2,
                // 1), while the brick just made drops into (0, 1). The last Gen then fills (1, 1).
                again->Move(again->Get(0, 1), again->Get(2, 1), [self] {
                    if (HelpBricks* last = self.Get()) last->Gen(1, 1);
                });
            });
            after->Move(after->Get(0, 2), after->Get(1, 2), [self] {
                if (HelpBricks* again = self.Get()) again->Gen(0, 2);
            });
            // This move and the next start together: (0, 0) can head for the place (1, 0) is
            // leaving, since Move reads homes and not present positions.
            after->Move(after->Get(1, 0), after->Get(2, 0), {});
            after->Move(after->Get(0, 0), after->Get(1, 0), [self] {
                if (HelpBricks* again = self.Get()) again->Gen(0, 0);
            });
        });
    });
}
