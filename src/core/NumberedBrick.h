#pragma once
// NumberedBrick: a brick carrying a number 1..11. Its looks (normal, selected, masked, grey), the picture
// chosen by colorIndex, its selection outline, and the tweened moves and trigger animations the turn logic
// waits on.
//
// Moves run at 2000 units per second on game time and stop silently if the brick is destroyed on the way.
// The landing and merging callbacks come from 0.25 s timers that are not tied to the brick, so they fire even
// when the brick is gone by then.

#include "core/Brick.h"
#include "core/BrickLight.h"

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/Text.h"

#include <functional>
#include <memory>
#include <vector>

class UIGray;

class NumberedBrick : public Brick {
public:
    // Speed of every slide, fall and drop-in, in units per second.
    static constexpr float MOVE_SPEED = 2000.0f;
    // Seconds after a "Land" or "Merge" trigger before the turn goes on.
    static constexpr float ANIMATION_DELAY = 0.25f;

    // ---- layout (set in the brick template) ----
    engine::Handle<BrickLight> brickLight;
    engine::Handle<engine::Text> label;  // always hidden: the pictures carry the digits
    engine::Handle<UIGray> gray;
    engine::Handle<engine::Node> mask;   // dark overlay while masked
    std::vector<std::shared_ptr<const engine::Sprite>> defaultSprites;  // by colour index, normal look
    std::vector<std::shared_ptr<const engine::Sprite>> selectSprites;   // by colour index, selected look
    float moveDuration = 0.0f;           // kept for the layout; the moves go by speed

    // ---- state ----
    int number = 0;
    int colorIndex = 0;
    engine::RectTransform* rectTransform = nullptr;  // cached when the brick is made
    engine::Vector2Int pos{};                        // the cell it was last stored into

    int Number() const { return number; }
    // Stores the number and renames the brick's object to it ("7").
    void SetNumber(int value);
    int ColorIndex() const { return colorIndex; }
    // Stores the index and shows the normal picture for it.
    void SetColorIndex(int value);
    // Whether the dark overlay is shown.
    bool Mask() const;
    // Masked: overlay shown and taps refused (isActive = !value).
    void SetMask(bool value);

    // Shows the selected or the normal picture at clamp(colorIndex, 0, count - 1); the label stays hidden.
    void UpdateImg(bool isSelect);
    // Selected picture; the outline comes from ShowLight.
    void PlaySelect();
    // Normal picture, every outline piece hidden.
    void PlayNoSelect();
    // Draws this brick's part of the outline of `area` (cells of the selected group), `ownCell` being its cell.
    void ShowLight(engine::Vector2Int ownCell, const std::vector<engine::Vector2Int>& area);
    // Draws the picture grey (game over) or normal again.
    void SetGray(bool isGray);

    // Tweens the anchored position to `target` at MOVE_SPEED, linearly; `done` (optional) on arrival.
    // A zero-length move completes at once.
    void DoLocalMove(engine::Vector2 target, std::function<void()> done);
    // Moves through `positions` one after another, then `done`.
    void DoLocalPath(std::vector<engine::Vector2> positions, std::function<void()> done);
    // Fires "Land"; `done` (optional) 0.25 s later.
    void DoLandingAnimation(std::function<void()> done);
    // Fires "Merge"; `done` (optional) 0.25 s later.
    void DoMergingAnimation(std::function<void()> done);
    // Fires "Blink" / "Default".
    void DoBlinkingAnimation();
    void DoStopBlinking();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void FireTrigger(const char* trigger);
    static void AfterAnimation(std::function<void()> done);
    static void MoveAlong(engine::Handle<NumberedBrick> self, std::shared_ptr<std::vector<engine::Vector2>> positions,
                          std::function<void()> done);

    bool firstEnabled_ = false;
    engine::Tween selectHop_;  // the selected look's hop
};
