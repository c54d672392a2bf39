/*
 * Keeps a settings switch in step with the store behind it, holding no copy of the state. A click
 * runs Toggle, which reads the stored state through IsMuted, writes the opposite and calls
 * ShowState, which reads it back, so the two objects show what was really stored. The click is
 * subscribed in Start and dropped in OnDestroy.
 */
#include "media/AutoToggle.h"

#include "analytics/ShakeUtils.h"
#include "config/SaveFileStore.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "media/AudioManager.h"

bool AutoToggle::IsMuted() const {
    switch (type) {
        case Type::SoundEffect: return corvan::AudioManager::IsMuted();
        case Type::Music: return corvan::AudioManager::IsMusicMuted();
        case Type::Shock: {
            // Without a ShakeUtils this is false, so the switch shows as on.
            const ShakeUtils* shake = ShakeUtils::GetSingleton();
            return shake && !shake->IsEnable();
        }
        // Stored inverted: true means off, and a save without the key reads as on.
        case Type::Push: return SaveFileStore::Instance().Get<bool>(KEY_ENABLE_PUSH, false);
    }
    return false;
}

void AutoToggle::Toggle() {
    const bool muted = !IsMuted();
    switch (type) {
        case Type::SoundEffect: corvan::AudioManager::SetIsMuted(muted); break;
        case Type::Music: corvan::AudioManager::SetIsMusicMuted(muted); break;
        case Type::Shock:
            if (ShakeUtils* shake = ShakeUtils::GetSingleton()) {
                shake->SetIsEnable(!muted);
                if (!muted) shake->ShakeSuccess();  // the player feels what was just switched on
            }
            break;
        case Type::Push: SaveFileStore::Instance().Set<bool>(KEY_ENABLE_PUSH, muted); break;
    }
    ShowState();
}

void AutoToggle::Start() {
    if (!btn) btn = engine::HandleOf(GetComponent<engine::Button>());
    if (engine::Button* button = btn.Get()) subscription_ = button->onClick.Subscribe([this] { Toggle(); });
    ShowState();
}

void AutoToggle::OnEnable() { ShowState(); }

void AutoToggle::OnDestroy() {
    // The handler captures this, so it must leave a button that outlives the switch.
    if (engine::Button* button = btn.Get(); button && subscription_) button->onClick.Unsubscribe(subscription_);
    subscription_ = 0;
}

void AutoToggle::ShowState() {
    const bool muted = IsMuted();
    if (engine::Node* open = openGo.Get()) open->SetActive(!muted);
    if (engine::Node* close = closeGo.Get()) close->SetActive(muted);
}
