#pragma once
// The help page's merge demonstration: a small hand-placed board (HelpBrick per brick) on which HelpBricks plays a
// fixed script — a group of five 1s is outlined, slides together into one 2, the bricks behind move into the gaps
// and new bricks drop in. The page's own animation calls the script at its key frames through clip events:
// "Refresh" (the starting arrangement), "OpenSelect" (the outline), "Step2" (the merge). It is not a game: no
// rules, no score; cells are the values placed in the layout (x the row from the top, y the column).

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/resources/SpriteResource.h"
#include "engine/template/Prefab.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Image;
class Node;
}  // namespace engine
class BrickLight;
class HelpBricks;

class HelpBrick : public engine::Component {
public:
    // ---- layout ----
    engine::Handle<engine::Image> img;
    std::vector<std::shared_ptr<const engine::Sprite>> defaultSprite;  // by number - 1
    std::vector<std::shared_ptr<const engine::Sprite>> selectSprite;
    engine::Handle<BrickLight> brickLight;  // taken from the demo's pool when first selected
    engine::Handle<HelpBricks> helpBricks;  // found among the parents when missing
    int number = 1;
    bool isSelect = false;
    int x = 0;
    int y = 0;
    engine::Handle<HelpBrick> left, right, top, bottom;

    // ---- kept ----
    engine::Vector2 anchorPos{};  // home position

    int Number() const { return number; }
    void SetNumber(int value);
    bool IsSelect() const { return isSelect; }
    void SetIsSelect(bool value);
    void Refresh();
    void Refresh(int newNumber, bool selected);

protected:
    void Awake() override;
};

class HelpBricks : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr float kDropHeight = 300.0f;
    static constexpr float kLightScale = 0.68f;

    // ---- layout ----
    std::vector<engine::Handle<HelpBrick>> bricks;
    std::vector<engine::Handle<HelpBrick>> mergeBricks;  // five; entry 4 is the target
    engine::Prefab lightTemplate;

    // ---- kept ----
    std::vector<engine::Handle<engine::Node>> gos;  // bricks the script made
    std::deque<engine::Handle<engine::Node>> cache;
    std::deque<engine::Handle<engine::Node>> cacheLight;

    HelpBrick* Get(int x, int y) const;
    // The starting arrangement: every brick shown at home, the target back at 1, made bricks put away.
    void Refresh();
    void OpenSelect();
    void HideSelect();
    void Step2();

    void Move(HelpBrick* a, HelpBrick* b, std::function<void()> done);
    void Merge(int index, int toIndex, std::function<void()> done);
    void Gen(int x, int y);
    BrickLight* GetLight(HelpBrick& brick);
    void PutLight(BrickLight* light);

    void OnAnimationEvent(std::string_view function) override;

protected:
    void OnEnable() override;

private:
    void Clean();
    HelpBrick* MergeBrick(int index) const;
};

void RegisterHelpDemoComponents();
