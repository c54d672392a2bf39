/*
 * Links the button's look and taps to the red-packet trigger, and registers the red-packet
 * components for templates. Start announces the button to the trigger and OnDestroy takes it back;
 * in between, a tap passes isCanOpen to the trigger, which decides what opens. SetAnim sets that
 * flag together with the visuals, so what the player sees and what a tap does stay in step.
 */
#include "redpacket/RedPackageButton.h"

#include "redpacket/RedPackageFlyView.h"
#include "redpacket/RedPackageViews.h"
#include "redpacket/RedWithdrawViews.h"
#include "redpacket/SpriteManager.h"
#include "ui/UIComponents.h"

#include "engine/template/ComponentRegistry.h"

void RedPackageButton::Start() {
    // The callback captures the bare `this`, so OnDestroy has to unsubscribe it. A button without
    // btn keeps clickId_ at 0, which OnDestroy takes as nothing to remove.
    if (engine::Button* button = btn.Get()) clickId_ = button->onClick.Subscribe([this] { OnClick(); });
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->OnRedPacketCreateUi();
}

void RedPackageButton::OnDestroy() {
    if (engine::Button* button = btn.Get(); button && clickId_) button->onClick.Unsubscribe(clickId_);
    // The trigger may be gone already when the whole game goes down.
    if (SpriteManager* trigger = SpriteManager::Existing()) trigger->OnRedPacketDestroyUi();
}

void RedPackageButton::OnClick() {
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->OnRedPacketClick(isCanOpen);
}

void RedPackageButton::SetText(const std::string& text) {
    if (engine::Text* label = txt.Get()) label->SetText(text);
}

void RedPackageButton::SetAnim(bool value) {
    // Change the flag through here and not directly, or a tap would act on a state the button does
    // not show.
    isCanOpen = value;
    if (engine::Animator* animator = anim.Get()) animator->SetBool("isPlay", value);
    // img1 is on exactly when txt and img2 are off: SetAnim(true) shows the packet and hides both
    // balance nodes, SetAnim(false) does the reverse.
    if (engine::Node* waiting = img1.Get()) waiting->SetActive(value);
    if (engine::Text* label = txt.Get()) label->GetNode().SetActive(!value);
    if (engine::Node* balance = img2.Get()) balance->SetActive(!value);
}

void RegisterRedPacketComponents() {
    // The static's initialiser runs on the first call and is skipped on later ones, so callers may
    // call this freely without registering a type twice.
    static const bool registered = [] {
        // The strings are the names templates use for the members. Renaming a member in C++ is
        // harmless while its string stays; changing a string breaks the templates that hold it.
        // isCanOpen can be preset this way, but Start does not apply it to the visuals.
        engine::RegisterComponent<RedPackageButton>("RedPackageButton")
            .Field("txt", &RedPackageButton::txt)
            .Field("anim", &RedPackageButton::anim)
            .Field("btn", &RedPackageButton::btn)
            .Field("img1", &RedPackageButton::img1)
            .Field("img2", &RedPackageButton::img2)
            .Field("isCanOpen", &RedPackageButton::isCanOpen);
        UI::RegisterUIComponents();  // the views' bases first
        // Base brings in the fields registered for the parent class, so it must name the class the
        // view derives from: AnimateView here, plain BaseView for the views without that step.
        engine::RegisterComponent<RedPackageView1>("RedPackageView1")
            .Base<UI::AnimateView>()
            .Field("openRedPackageBtn", &RedPackageView1::openRedPackageBtn)
            .Field("closeBtn", &RedPackageView1::closeBtn)
            .Field("root", &RedPackageView1::root);
        engine::RegisterComponent<RedPackageView2>("RedPackageView2")
            .Base<UI::BaseView>()
            .Field("okBtn", &RedPackageView2::okBtn)
            .Field("closeBtn", &RedPackageView2::closeBtn)
            .Field("txt", &RedPackageView2::txt)
            .Field("hintTxt", &RedPackageView2::hintTxt);
        // supportContact is text, not a node: the view appends it to the second hint, so the
        // contact can be changed in the template.
        engine::RegisterComponent<RedPackageView4>("RedPackageView4")
            .Base<UI::BaseView>()
            .Field("continueBtn", &RedPackageView4::continueBtn)
            .Field("closeBtn", &RedPackageView4::closeBtn)
            .Field("alreadtTxt", &RedPackageView4::alreadtTxt)
            .Field("balanceTxt", &RedPackageView4::balanceTxt)
            .Field("hintTxt", &RedPackageView4::hintTxt)
            .Field("hintTxt2", &RedPackageView4::hintTxt2)
            .Field("supportContact", &RedPackageView4::supportContact);
        // noColor tints the withdraw image while the balance is too low. Its counterpart
        // defaultColor is not registered, since the view reads it from the image itself in OnInit.
        engine::RegisterComponent<RedPackageView3>("RedPackageView3")
            .Base<UI::BaseView>()
            .Field("continueBtn", &RedPackageView3::continueBtn)
            .Field("closeBtn", &RedPackageView3::closeBtn)
            .Field("withdrawBtn", &RedPackageView3::withdrawBtn)
            .Field("historyBtn", &RedPackageView3::historyBtn)
            .Field("alreadtTxt", &RedPackageView3::alreadtTxt)
            .Field("balanceTxt", &RedPackageView3::balanceTxt)
            .Field("drawingHint", &RedPackageView3::drawingHint)
            .Field("withdrawImg", &RedPackageView3::withdrawImg)
            .Field("noColor", &RedPackageView3::noColor);
        engine::RegisterComponent<RedPackageView5>("RedPackageView5")
            .Base<UI::BaseView>()
            .Field("continueBtn", &RedPackageView5::continueBtn)
            .Field("closeBtn", &RedPackageView5::closeBtn)
            .Field("zfbIF", &RedPackageView5::zfbIF)
            .Field("contactIF", &RedPackageView5::contactIF)
            .Field("nameIF", &RedPackageView5::nameIF)
            .Field("hintTxt", &RedPackageView5::hintTxt);
        // A row of the history list and not a view, hence no Base.
        engine::RegisterComponent<RedPackageHistoryItem>("RedPackageHistoryItem")
            .Field("orderTxt", &RedPackageHistoryItem::orderTxt)
            .Field("dateTxt", &RedPackageHistoryItem::dateTxt)
            .Field("valueTxt", &RedPackageHistoryItem::valueTxt);
        engine::RegisterComponent<RedPackageHistoryView>("RedPackageHistoryView")
            .Base<UI::AnimateView>()
            .Field("scrollRect", &RedPackageHistoryView::scrollRect)
            .Field("listItemTemp", &RedPackageHistoryView::listItemTemp)
            .Field("closeBtn", &RedPackageHistoryView::closeBtn)
            .Field("bgBtn", &RedPackageHistoryView::bgBtn);
        // The flight's times, drop height and final scale are constants in the view's header, so a
        // template can set rootObj but not the timing.
        engine::RegisterComponent<RedPackageFlyView>("RedPackageFlyView")
            .Base<UI::BaseView>()
            .Field("rootObj", &RedPackageFlyView::rootObj);
        return true;
    }();
    (void)registered;
}
