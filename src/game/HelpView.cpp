#include "game/HelpView.h"
#include "game/HelpViewDemo.h"

#include "media/ButtonSwitch.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace {
// The merge demonstration of the pages is part of their template.
[[maybe_unused]] const bool kDemoRegistered = (RegisterHelpDemoComponents(), true);
}  // namespace

void HelpView::OnInit() {
    AnimateView::OnInit();
    if (ButtonSwitchObj* arrow = left.Get()) BindClick(arrow->btn, &HelpView::OnLeftClick);
    if (ButtonSwitchObj* arrow = right.Get()) BindClick(arrow->btn, &HelpView::OnRightClick);
}

void HelpView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    SwitchPage(0);
}

void HelpView::OnExitAnimateEnd(ContextPtr) {
    SetActive(false);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
}

void HelpView::SwitchPage(int index) {
    // The arrows are off at the ends; a stray call (a bound key, a script) must not leave the pages either.
    if (index < 0 || index >= PageCount()) return;
    curIndex = index;
    if (ButtonSwitchObj* arrow = left.Get()) arrow->SetButtonEnable(index > 0);
    if (ButtonSwitchObj* arrow = right.Get()) arrow->SetButtonEnable(index < PageCount() - 1);
    OnSwitchPage.Invoke(index);
    for (int k = 0; k < PageCount(); ++k)
        if (engine::Toggle* toggle = toggles[static_cast<std::size_t>(k)].Get()) toggle->SetIsOn(k == index);
    for (int k = 0; k < static_cast<int>(targets.size()); ++k)
        if (engine::Node* target = targets[static_cast<std::size_t>(k)].Get()) target->SetActive(k == index);
}
