#pragma once
// KeyFocus: play without a mouse. The arrow keys (or a game controller's d-pad) move a focus ring over what a
// finger could tap, Tab steps through it in reading order, Enter or Space (the controller's A) taps the focused
// thing where a finger would. On the board the arrows keep to the bricks and cells and Tab reaches the buttons;
// on a dialog the arrows and Tab go over its buttons. The back key stays the back key (Escape, the controller's B).
//
// What counts is whatever takes a tap (buttons, toggles, bricks, the board's cells) and that a tap at its centre
// would reach now: a dialog's backdrop hides the screen below, so the focus moves to the dialog by itself. The
// ring shows only after the first key press, so mouse and touch players never see it. One object that survives
// scene loads; the program installs it once.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace UI {

class KeyFocus : public engine::Component {
public:
    static constexpr const char* kRingSprite = "UI/focus_ring";
    static constexpr const char* kRingName = "KeyFocusRing";

    // Makes the one focus object of `engine` (again: the one already there).
    static KeyFocus* Install(engine::Engine& engine);

    // What the ring is on (nullptr before the first key press or when nothing can be tapped).
    engine::Node* Focused() const;
    bool RingShown() const { return shown_; }

    // The keys, as Update reads them (also for tests that drive it directly).
    enum class Move { Up, Down, Left, Right, Next, Previous };
    void Navigate(Move move);
    void Activate();

protected:
    void Update() override;

private:
    struct Target {
        engine::Node* node = nullptr;
        engine::Vector2 centre{};  // screen point
        bool button = false;       // a widget rather than a brick or cell
    };
    std::vector<Target> Targets() const;
    void FocusOn(const Target& target);
    // Where the focus lands on a screen (targets not empty): the board's middle cell, else the first in reading
    // order.
    static const Target& Landing(const std::vector<Target>& targets);
    // Keeps the focus on something tappable: the nearest of the same kind to where it was, else anything.
    void Revalidate(const std::vector<Target>& targets);
    void ShowRing();

    engine::Handle<engine::Node> focused_;
    engine::Handle<engine::Node> ring_;
    engine::Vector2 lastCentre_{};
    bool lastWasButton_ = false;
    bool shown_ = false;
};

}  // namespace UI
