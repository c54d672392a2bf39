#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"

#include <algorithm>

namespace engine {
namespace {

// Calls visit(group) for the enabled group of each node from `node` up (one a node, as the drawing takes it),
// stopping after one that ignores its parents. No allocation: selectables ask every frame.
template <typename Visit>
void ForEachGroup(const Node& node, Visit visit) {
    for (const Node* up = &node; up && !up->IsRoot(); up = up->Parent()) {
        const CanvasGroup* group = up->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        if (!visit(*group)) return;
        if (group->IgnoreParentGroups()) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::EffectiveAlpha(const Node& node) {
    float alpha = 1.0f;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        alpha *= group.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
    bool allowed = true;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        allowed = group.Interactable();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Node& node) {
    bool allowed = true;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        allowed = group.BlocksRaycasts();
        return allowed;
    });
    return allowed;
}

}  // namespace engine
