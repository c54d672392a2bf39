#pragma once
// An on/off switch: a click flips isOn (within a group that does not allow all off, a click on the toggle
// that is on does nothing); its graphic (the check mark) is shown only while on; onValueChanged reports every
// change. Toggles of one ToggleGroup are exclusive: turning one on turns the others off.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

#include <vector>

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;

    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Changes the state, raising onValueChanged (and switching the group's others off) when it changes.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    // The graphic shown while on.
    Graphic* GetGraphic() const;
    void SetGraphic(Graphic* graphic);
    ToggleGroup* Group() const;
    // Joins `group` (nullptr: leaves its group).
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    Handle<Graphic> graphic_;
    Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    ToggleGroup() = default;

    // False: one toggle of the group is always on (a click on it does not switch it off).
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

    // Turns every other toggle of the group off (with their notifications when `notify`).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    // The toggles registered (enabled members).
    std::vector<Toggle*> Toggles() const;

protected:
    void Start() override;

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Without switch-off, makes sure one toggle is on (the first that is, or the first one).
    void EnsureValidState();

    bool allowSwitchOff_ = false;
    std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine
