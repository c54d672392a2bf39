#pragma once
// Colours a toggle's label: `selectedColor` while it is on, `normalColor` while off.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Toggle;
class Text;
}  // namespace engine

class ToggleTextColor : public engine::Component {
public:
    engine::Handle<engine::Toggle> toggle;
    engine::Handle<engine::Text> text;
    engine::Color normalColor = engine::Color::White();
    engine::Color selectedColor = engine::Color::White();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show(bool on);
    engine::Event<bool>::Id subscription_ = 0;
};
