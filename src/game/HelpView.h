#pragma once
// The help pages: a paged dialog reachable from the home screen and the game screen ("View/Dialogs/HelpView",
// dialog layer). Page dots (toggles) and one picture page (target) per dot, turned with two arrows that grey
// out at the ends. The game is paused while the pages are open.

#include "ui/AnimateView.h"

#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Node;
class Toggle;
}  // namespace engine
class ButtonSwitchObj;

class HelpView : public UI::AnimateView {
public:
    // ---- Set by the view's author (template) ----
    std::vector<engine::Handle<engine::Toggle>> toggles;  // page dots, one per page
    std::vector<engine::Handle<engine::Node>> targets;    // the pages, one per dot
    engine::Handle<ButtonSwitchObj> left;
    engine::Handle<ButtonSwitchObj> right;

    // ---- Kept by the view ----
    int curIndex = 0;
    // The page shown after each switch.
    engine::Event<int> OnSwitchPage;

    void OnInit() override;
    // Shows the view on its first page and pauses the game.
    void OnEnter(ContextPtr context) override;
    // Hides the view and lets the game go on.
    void OnExitAnimateEnd(ContextPtr context) override;

    // Shows page `index`; the arrows are on exactly where there is a page to go to. An index outside the
    // pages changes nothing.
    void SwitchPage(int index);
    void OnLeftClick() { SwitchPage(curIndex - 1); }
    void OnRightClick() { SwitchPage(curIndex + 1); }

private:
    int PageCount() const { return static_cast<int>(toggles.size()); }
};
