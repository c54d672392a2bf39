/*
 * Keeps one page index and derives the whole guide from it. The click handlers clamp curPage and
 * call Refresh, which sets the visibility of pages and buttons together. Skip and start share one
 * handler, as do next and the right arrow.
 */
#include "game/LaunchGuideView.h"

#include "game/GlobalGameManager.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

void Show(const engine::Handle<engine::Button>& button, bool visible) {
    if (engine::Button* found = button.Get()) found->GetNode().SetActive(visible);
}

}  // namespace

void LaunchGuideView::OnInit() {
    BaseView::OnInit();
    BindClick(nextBtn, &LaunchGuideView::OnNextClick);
    BindClick(passBtn, &LaunchGuideView::StartGame);
    BindClick(startBtn, &LaunchGuideView::StartGame);
    BindClick(left, &LaunchGuideView::OnLeftClick);
    BindClick(right, &LaunchGuideView::OnNextClick);
}

void LaunchGuideView::OnEnter(ContextPtr context) {
    BaseView::OnEnter(context);
    SetActive(true);
    // The index survives an exit, so a second visit would otherwise reopen on the page last seen.
    curPage = 0;
    Refresh();
}

void LaunchGuideView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    SetActive(false);
}

void LaunchGuideView::Refresh() {
    const int last = PageCount() - 1;
    for (int k = 0; k < PageCount(); ++k)
        if (engine::Node* page = pages[static_cast<std::size_t>(k)].Get()) page->SetActive(k == curPage);
    // With three pages, page 0 shows next, skip and right; page 2 shows start and left.
    Show(nextBtn, curPage != last);
    Show(passBtn, curPage != last);
    Show(startBtn, curPage == last);
    Show(left, curPage > 0);
    Show(right, curPage < last);
}

void LaunchGuideView::OnLeftClick() {
    curPage = std::max(curPage - 1, 0);
    Refresh();
}

void LaunchGuideView::OnNextClick() {
    // The outer max matters when there are no pages: min(1, -1) gives -1, which is raised back to
    // 0.
    curPage = std::max(std::min(curPage + 1, PageCount() - 1), 0);
    Refresh();
}

void LaunchGuideView::StartGame() {
    UIPopSelf();
    if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->StartGame(kStartSource, 0.0f);
}
