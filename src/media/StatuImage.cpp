/*
 * Swaps an image's override sprite by name and its material by a flag, and separately runs a
 * stored sound switch whose icon follows the preference. The switch keeps no state of its own, so
 * it must be stored before Apply reads it back.
 */
#include "media/StatuImage.h"

#include "config/SystemPrefs.h"
#include "engine/ui/Image.h"

engine::Image* StatuImage::Target() {
    if (!img) img = engine::HandleOf(GetComponent<engine::Image>());
    return img.Get();
}

void StatuImage::SetSprite(std::string_view name) {
    engine::Image* image = Target();
    if (!image) return;
    if (const auto& shown = image->OverrideSprite(); shown && shown->name == name) return;
    // Stays empty when no name matches, which clears the override.
    std::shared_ptr<const engine::Sprite> found;
    for (const auto& sprite : Sprites) {
        if (sprite && sprite->name == name) {
            found = sprite;
            break;
        }
    }
    image->SetOverrideSprite(std::move(found));
}

void StatuImage::SetGray(bool value) {
    if (engine::Image* image = Target()) image->SetMaterial(value ? material : engine::MaterialKind::Normal);
}

// A stored value other than 1 counts as off.
bool SfxButton::IsOn() { return SystemPrefs::Instance().GetInt(KEY_SFX, 1) == 1; }

void SfxButton::ChangeState() {
    SystemPrefs& prefs = SystemPrefs::Instance();
    prefs.SetInt(KEY_SFX, IsOn() ? 0 : 1);
    prefs.Flush();
    Apply();
}

void SfxButton::Apply() {
    if (engine::Image* image = icon.Get()) image->SetSprite(IsOn() ? sfxOn.sprite : sfxOff.sprite);
}
