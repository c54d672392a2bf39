/*
 * Flips toggles on a click and keeps the toggles of a group exclusive. A click passes through
 * SetIsOn to Set, which applies the group's rule, updates the graphic, has the group switch the
 * others off and raises its own event last. A group lists toggles only while they are enabled, but
 * a toggle keeps its group handle while disabled and registers again in OnEnable.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

// ---- Toggle ----------------------------------------------------------------------------------------------------

Graphic* Toggle::GetGraphic() const { return graphic_.Get(); }

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = HandleOf(graphic);
    ShowGraphic();
}

ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group first, so the toggle is never listed in two groups.
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = HandleOf(group);
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = group_.Get()) group->Register(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
    Selectable::OnDisable();
}

void Toggle::Start() {
    // A group set in a template sees its toggles once they all exist.
    if (ToggleGroup* group = group_.Get(); group && isOn_) group->NotifyToggleOn(*this, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* group = group_.Get();
    // The last toggle on in a group that must keep one on stays on.
    if (!on && group && IsActiveAndEnabled() && !group->AllowSwitchOff() && group->ActiveToggles().size() <= 1) return;
    // Stored before anyone is notified, so listeners of the other toggles already see this one on.
    // With A on, turning B on raises A's event with false, then B's with true.
    isOn_ = on;
    ShowGraphic();
    if (on && group && IsActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* graphic = graphic_.Get()) graphic->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

// ---- ToggleGroup -----------------------------------------------------------------------------------------------

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::Register(Toggle& toggle) {
    const Handle<Toggle> handle = HandleOf(&toggle);
    // SetGroup and OnEnable can both register the same toggle, so a repeat is ignored.
    if (std::find(toggles_.begin(), toggles_.end(), handle) == toggles_.end()) toggles_.push_back(handle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase(toggles_, HandleOf(&toggle));
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const Handle<Toggle>& handle : toggles_)
        if (Toggle* toggle = handle.Get(); toggle && toggle->IsActiveAndEnabled()) out.push_back(toggle);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    // Toggles() returns a separate list, so a listener that enables or disables a toggle, which
    // edits toggles_, does not disturb this loop.
    for (Toggle* toggle : Toggles()) {
        if (toggle == &on || !toggle->IsOn()) continue;
        toggle->isOn_ = false;  // directly: the group rule would keep the last one on
        toggle->ShowGraphic();
        if (notify) toggle->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* toggle : Toggles())
        if (toggle->IsOn()) out.push_back(toggle);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* toggle : Toggles()) {
        if (!toggle->IsOn()) continue;
        toggle->isOn_ = false;
        toggle->ShowGraphic();
        if (notify) toggle->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff_ || AnyTogglesOn()) return;
    const std::vector<Toggle*> toggles = Toggles();
    // Goes through SetIsOn, so the first toggle in registration order also raises onValueChanged.
    if (!toggles.empty()) toggles.front()->SetIsOn(true);
}

}  // namespace engine
