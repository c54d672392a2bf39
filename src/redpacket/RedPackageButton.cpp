#include "redpacket/RedPackageButton.h"

#include "redpacket/SpriteManager.h"

#include "engine/template/ComponentRegistry.h"

void RedPackageButton::Start() {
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
    isCanOpen = value;
    if (engine::Animator* animator = anim.Get()) animator->SetBool("isPlay", value);
    if (engine::Node* waiting = img1.Get()) waiting->SetActive(value);
    if (engine::Text* label = txt.Get()) label->GetNode().SetActive(!value);
    if (engine::Node* balance = img2.Get()) balance->SetActive(!value);
}

void RegisterRedPacketComponents() {
    static const bool registered = [] {
        engine::RegisterComponent<RedPackageButton>("RedPackageButton")
            .Field("txt", &RedPackageButton::txt)
            .Field("anim", &RedPackageButton::anim)
            .Field("btn", &RedPackageButton::btn)
            .Field("img1", &RedPackageButton::img1)
            .Field("img2", &RedPackageButton::img2)
            .Field("isCanOpen", &RedPackageButton::isCanOpen);
        return true;
    }();
    (void)registered;
}
