#pragma once
// Group opacity and pointer rules for a whole subtree: alpha multiplies into every graphic below; with
// interactable false the selectables below do not react; with blocksRaycasts false the graphics below take no
// pointer hits. Groups multiply down the tree until one with ignoreParentGroups.

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    CanvasGroup() = default;

    float Alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // Product of the enabled groups' alphas on `node` and above (stopping after one that ignores its parents).
    static float EffectiveAlpha(const Node& node);
    // False when an enabled group on `node` or above (up to one that ignores its parents) is not interactable.
    static bool AllowsInteraction(const Node& node);
    // False when an enabled group on `node` or above (same rule) does not block raycasts.
    static bool AllowsRaycasts(const Node& node);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
