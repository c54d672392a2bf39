#pragma once
// RedPackageButton: the red-packet button of the home and game screens. Animated ("isPlay"), it shows a waiting
// packet and a tap opens it; still, it shows the balance and a tap opens the balance dialog. The red-packet
// trigger drives it through SetText and SetAnim.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

class RedPackageButton : public engine::Component {
public:
    engine::Handle<engine::Text> txt;       // the balance
    engine::Handle<engine::Animator> anim;  // boolean parameter "isPlay"
    engine::Handle<engine::Button> btn;
    engine::Handle<engine::Node> img1;  // a waiting packet
    engine::Handle<engine::Node> img2;  // the balance state
    bool isCanOpen = false;             // a tap opens a packet

    void SetText(const std::string& text);
    // Animated: the waiting packet, a tap opens it; still: the balance.
    void SetAnim(bool value);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnClick();
    engine::Event<>::Id clickId_ = 0;
};

// Registers RedPackageButton and the red-packet views for templates (idempotent).
void RegisterRedPacketComponents();
