#pragma once
// The fly-in: a packet offered by a merge while an earlier one still waits drops in, then flies to the screen's
// red-packet button and shrinks into it; the button then animates. Play goes on all the while.

#include "ui/BaseView.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

class RedPackageFlyView : public UI::BaseView {
public:
    static constexpr float MOVE_TIME = 1.0f;   // to the button
    static constexpr float ENTER_TIME = 1.0f;  // the drop
    static constexpr float kDropHeight = 100.0f;
    static constexpr float kCollectDelay = 0.5f;
    static constexpr float kCollectedScale = 0.1f;

    engine::Handle<engine::Node> rootObj;  // the flying packet

    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Where rootObj goes to reach `screenPoint` (pixels, origin lower-left): its anchored position there.
    engine::Vector2 AnchoredPositionAt(engine::Vector2 screenPoint) const;

private:
    void Enter();
    void Collect();
    void Collected();
};
