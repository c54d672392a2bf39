/*
 * Registers the numbered brick for templates and implements its pictures, selection outline, moves
 * and triggered animations. Picture changes run through UpdateImg, which reads colorIndex, while
 * ShowLight sets up the outline separately. A path is a chain of DoLocalMove calls, each starting
 * the next from its completion callback. The first OnEnable moves the outline out of the brick's
 * own subtree, so ShowLight has to position it and OnDestroy has to destroy it explicitly.
 */
#include "core/NumberedBrick.h"
#include "core/CoreComponents.h"

#include "media/UIGray.h"
#include "util/Timer.h"

#include "engine/anim/Animator.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr float kSelectHopScale = 1.08f;
constexpr float kSelectHopSeconds = 0.2f;

}  // namespace

// Number and colorIndex are bound to their setters instead of the raw fields, so a write through
// the registry also renames the node or redraws the picture.
void RegisterNumberedBrickType() {
    engine::RegisterComponent<NumberedBrick>("NumberedBrick")
        .Base<Brick>()
        .Field("brickLight", &NumberedBrick::brickLight)
        .Field("label", &NumberedBrick::label)
        .Field("gray", &NumberedBrick::gray)
        .Field("mask", &NumberedBrick::mask)
        .Field("defaultSprites", &NumberedBrick::defaultSprites)
        .Field("selectSprites", &NumberedBrick::selectSprites)
        .Field("moveDuration", &NumberedBrick::moveDuration)
        .Property("number", &NumberedBrick::Number, &NumberedBrick::SetNumber)
        .Property("colorIndex", &NumberedBrick::ColorIndex, &NumberedBrick::SetColorIndex);
}

// ---- properties ----

void NumberedBrick::SetNumber(int value) {
    number = value;
    GetNode().SetName(std::to_string(value));
}

// Keeps the value unclamped, so ColorIndex() can return an index beyond the sprite list. A
// selected brick drops back to its normal picture here.
void NumberedBrick::SetColorIndex(int value) {
    colorIndex = value;
    UpdateImg(false);
}

bool NumberedBrick::Mask() const {
    const engine::Node* overlay = mask.Get();
    return overlay && overlay->ActiveSelf();
}

void NumberedBrick::SetMask(bool value) {
    // Set before the overlay is looked up, so taps are refused or accepted even when the template
    // has no overlay.
    isActive = !value;
    engine::Node* overlay = mask.Get();
    if (overlay && overlay->ActiveSelf() != value) overlay->SetActive(value);
}

// ---- looks ----

void NumberedBrick::UpdateImg(bool isSelect) {
    if (engine::Node* labelNode = label ? &label.Get()->GetNode() : nullptr) labelNode->SetActive(false);
    const auto& sprites = isSelect ? selectSprites : defaultSprites;
    engine::Image* image = sprite.Get();
    if (!image || sprites.empty()) return;
    const int last = static_cast<int>(sprites.size()) - 1;
    // With 11 sprites, last is 10: index 12 shows sprite 10 and -1 shows sprite 0. The empty check
    // above must stay, because std::clamp is undefined when its upper bound is -1.
    image->SetSprite(sprites[static_cast<std::size_t>(std::clamp(colorIndex, 0, last))]);
}

void NumberedBrick::PlaySelect() {
    UpdateImg(true);
    // A small hop says "picked up"; the brick's own scale is free while it stands still on the board.
    engine::Node& node = GetNode();
    // Stop the old hop before resetting the scale, or it would keep writing to it. The reset makes
    // a hop interrupted at, say, 1.05 start again from 1, which is also where the yoyo returns.
    selectHop_.Kill();
    node.Transform().localScale = {1.0f, 1.0f, 1.0f};
    selectHop_ = engine::DOScale(&node, kSelectHopScale, kSelectHopSeconds / 2.0f)
                     .SetEase(engine::Ease::OutQuad)
                     .SetLoops(2, engine::LoopType::Yoyo);
}

void NumberedBrick::PlayNoSelect() {
    UpdateImg(false);
    if (BrickLight* light = brickLight.Get()) light->HideAll();
}

void NumberedBrick::ShowLight(engine::Vector2Int ownCell, const std::vector<engine::Vector2Int>& area) {
    BrickLight* light = brickLight.Get();
    if (!light) return;
    light->HideAll();
    // Once reparented, the outline no longer follows the brick, so its position is copied on each
    // call.
    engine::RectLayout::SetWorldPosition(light->GetNode(), engine::RectLayout::WorldPosition(GetNode()));

    bool left = true, right = true, top = true, bottom = true;
    for (const engine::Vector2Int cell : area) {
        // For ownCell (3,4) and cell (3,3), d is (0,1), so the bottom edge is dropped. The brick's
        // own cell and diagonal ones match no branch; an empty area leaves all four edges on.
        const engine::Vector2Int d = ownCell - cell;
        if (d == engine::Vector2Int{0, 1}) bottom = false;        // the cell below is in the group
        else if (d == engine::Vector2Int{0, -1}) top = false;     // above
        else if (d == engine::Vector2Int{1, 0}) left = false;     // to the left
        else if (d == engine::Vector2Int{-1, 0}) right = false;   // to the right
    }
    light->SetTop(top);
    light->SetBottom(bottom);
    light->SetLeft(left);
    light->SetRight(right);
    light->CheckCornor();
}

void NumberedBrick::SetGray(bool isGray) {
    if (UIGray* grey = gray.Get()) grey->SetGray(isGray);
}

// ---- moves and animations ----

void NumberedBrick::DoLocalMove(engine::Vector2 target, std::function<void()> done) {
    if (target == Transform().anchoredPosition) {
        // Runs before DoLocalMove returns, so callers must be ready for a synchronous callback.
        if (done) done();
        return;
    }
    // SetSpeedBased makes the third argument a speed: 500 units take 0.25 s.
    engine::Tween move = engine::DOAnchorPos(&GetNode(), target, MOVE_SPEED).SetSpeedBased().SetEase(engine::Ease::Linear);
    if (done) move.OnComplete(std::move(done));
}

void NumberedBrick::DoLocalPath(std::vector<engine::Vector2> positions, std::function<void()> done) {
    MoveAlong(engine::HandleOf(this), std::make_shared<std::vector<engine::Vector2>>(std::move(positions)),
              std::move(done));
}

// Takes a handle because a step may begin after the brick is gone; the chain then ends without
// calling done. For {A, B} it moves to A, then B, then finds the list empty and calls done.
void NumberedBrick::MoveAlong(engine::Handle<NumberedBrick> self,
                              std::shared_ptr<std::vector<engine::Vector2>> positions, std::function<void()> done) {
    NumberedBrick* brick = self.Get();
    if (!brick) return;
    if (positions->empty()) {
        if (done) done();
        return;
    }
    // Copied, since erasing the front would invalidate a reference to it.
    const engine::Vector2 next = positions->front();
    positions->erase(positions->begin());
    brick->DoLocalMove(next, [self, positions, done = std::move(done)] { MoveAlong(self, positions, done); });
}

void NumberedBrick::DoLandingAnimation(std::function<void()> done) {
    FireTrigger("Land");
    AfterAnimation(std::move(done));
}

void NumberedBrick::DoMergingAnimation(std::function<void()> done) {
    FireTrigger("Merge");
    AfterAnimation(std::move(done));
}

void NumberedBrick::DoBlinkingAnimation() { FireTrigger("Blink"); }

void NumberedBrick::DoStopBlinking() { FireTrigger("Default"); }

void NumberedBrick::FireTrigger(const char* trigger) {
    if (engine::Animator* animator = GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}

// The delay counts from this call, not from the end of the animation, so done also runs when the
// brick has no Animator.
void NumberedBrick::AfterAnimation(std::function<void()> done) {
    // No owner: the turn goes on even if this brick is destroyed meanwhile.
    if (done) Timer::Register(ANIMATION_DELAY, std::move(done));
}

// ---- lifecycle ----

void NumberedBrick::Awake() {
    rectTransform = &Transform();
    SetMask(false);
}

void NumberedBrick::OnEnable() {
    // Later enables keep the current picture and leave the outline where it was put.
    if (firstEnabled_) return;
    firstEnabled_ = true;
    UpdateImg(false);
    // Outlines live beside the board, above every brick, so that a group's pieces are never covered by a
    // neighbouring brick.
    BrickLight* light = brickLight.Get();
    // The outline goes to the brick's grandparent, so the brick must already be in its field when
    // first enabled.
    engine::Node* field = GetNode().Parent();
    engine::Node* container = field ? field->Parent() : nullptr;
    if (light && container) light->GetNode().SetParent(container, 2);
}

void NumberedBrick::OnDestroy() {
    if (BrickLight* light = brickLight.Get()) engine::Destroy(&light->GetNode());
}
