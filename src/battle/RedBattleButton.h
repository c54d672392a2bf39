#pragma once
// RedBattleButton: the battle entry of the home and game screens. It is there (scale 1) only while red packets
// work and the tutorial is over, and a tap opens the battle screen on its opponents page once the account has
// logged in; before that a tap does nothing. Hidden by scale, so the screen's layout does not move.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

class RedBattleButton : public engine::Component {
public:
    engine::Handle<engine::Button> btn;

    // The button should be there now.
    static bool ShouldShow();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnClick();
    engine::Event<>::Id clickId_ = 0;
};

// Registers RedBattleButton for templates (idempotent).
void RegisterRedBattleButton();
