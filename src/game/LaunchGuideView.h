#pragma once
// The first-launch guide: picture pages turned with next / back and left with skip or start, which a new
// player sees instead of the home screen. Leaving it starts the first game (with its tutorial) at once.
// A plain view on the dialog layer ("View/LaunchGuideView").
//
// Refresh shows page curPage only; next and skip on every page but the last, start on the last, left after
// the first and right before the last.

#include "ui/BaseView.h"

#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Button;
class Node;
}  // namespace engine

class LaunchGuideView : public UI::BaseView {
public:
    static constexpr const char* kStartSource = "Launch";

    // ---- Set by the view's author (template) ----
    engine::Handle<engine::Button> startBtn;
    engine::Handle<engine::Button> passBtn;  // skip
    engine::Handle<engine::Button> nextBtn;
    engine::Handle<engine::Button> left;
    engine::Handle<engine::Button> right;
    std::vector<engine::Handle<engine::Node>> pages;

    // ---- Kept by the view ----
    int curPage = 0;

    void OnInit() override;
    // Shows the view on its first page.
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;

    // Shows the page curPage and the buttons that fit it.
    void Refresh();
    // One page back (stays on the first).
    void OnLeftClick();
    // One page on (stays on the last).
    void OnNextClick();
    // Closes the guide and starts the first game ("Launch", no delay).
    void StartGame();

private:
    int PageCount() const { return static_cast<int>(pages.size()); }
};
