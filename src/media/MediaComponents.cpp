/*
 * Ties the names written in templates to the C++ types and members behind them. The EnumNames
 * specialisations come first because C++ wants a specialisation declared before the first use that
 * would instantiate it; RegisterMediaComponents then registers the component types with the
 * members a template may set. The strings are the contract with the templates: a C++ member can be
 * renamed on its own, but its string cannot without changing the templates that use it.
 */
#include "media/MediaComponents.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "media/AutoToggle.h"
#include "media/ButtonAudio.h"
#include "media/ButtonSwitch.h"
#include "media/CameraActive.h"
#include "media/EffectManager.h"
#include "media/InputController.h"
#include "media/Rotators.h"
#include "media/SetThemeColor.h"
#include "media/StatuImage.h"
#include "media/ToggleTextColor.h"
#include "media/UIEffect.h"
#include "media/UIGray.h"

// The enumerations the templates write by name.
template <>
struct engine::EnumNames<AutoToggle::Type> {
    // The size must match the list: a count of 5 with these four entries would still compile and
    // add an empty name paired with SoundEffect, the value 0.
    static constexpr std::array<std::pair<std::string_view, AutoToggle::Type>, 4> kValues{{
        {"SoundEffect", AutoToggle::Type::SoundEffect},
        {"Music", AutoToggle::Type::Music},
        {"Shock", AutoToggle::Type::Shock},
        {"Push", AutoToggle::Type::Push},
    }};
};

// AutoToggle and UIEffect each nest their own Type, so each needs its own table.
template <>
struct engine::EnumNames<UIEffect::Type> {
    static constexpr std::array<std::pair<std::string_view, UIEffect::Type>, 2> kValues{{
        {"None", UIEffect::Type::None},
        {"Zoom", UIEffect::Type::Zoom},
    }};
};

template <>
struct engine::EnumNames<UIGray::GrayType> {
    static constexpr std::array<std::pair<std::string_view, UIGray::GrayType>, 2> kValues{{
        {"Renderer", UIGray::GrayType::Renderer},
        {"Image", UIGray::GrayType::Image},
    }};
};

// The lambda runs during the first call, as the initialiser of a local static; later calls find it
// set and just return.
void RegisterMediaComponents() {
    // Registering a property twice would add it twice: the table is made once per process.
    static const bool registered = [] {
        engine::RegisterComponent<AutoToggle>("AutoToggle")
            .Field("type", &AutoToggle::type)
            .Field("btn", &AutoToggle::btn)
            .Field("openGo", &AutoToggle::openGo)
            .Field("closeGo", &AutoToggle::closeGo)
            .Field("value", &AutoToggle::value);
        // The button member is not offered here: ButtonAudio finds it on its own object when
        // enabled.
        engine::RegisterComponent<ButtonAudio>("ButtonAudio").Field("audioId", &ButtonAudio::audioId);
        // No properties: ButtonAudio::OnClick asks only whether the marker is present.
        engine::RegisterComponent<ButtonAudioIgnore>("ButtonAudioIgnore");
        // btn has to be set from outside, as SetButtonEnable does not look for a button itself.
        engine::RegisterComponent<ButtonSwitchObj>("ButtonSwitchObj")
            .Field("btn", &ButtonSwitchObj::btn)
            .Field("onGo", &ButtonSwitchObj::onGo)
            .Field("offGo", &ButtonSwitchObj::offGo);
        engine::RegisterComponent<ButtonSwitchSprite>("ButtonSwitchSprite")
            .Field("spriteOn", &ButtonSwitchSprite::spriteOn)
            .Field("spriteOff", &ButtonSwitchSprite::spriteOff);
        engine::RegisterComponent<ClickEventBinding>("ClickEventBinding")
            .Field("keyCode", &ClickEventBinding::keyCode);
        // The link's scheme is checked by Open at the click, not here.
        engine::RegisterComponent<OpenUrlButton>("OpenUrlButton").Field("url", &OpenUrlButton::url);
        engine::RegisterComponent<QuitButton>("QuitButton");
        engine::RegisterComponent<CameraActive>("CameraActive").Field("camera_obj", &CameraActive::camera_obj);
        // m_Effect is the parent of the particle node, not that node itself: PlayEffect takes the
        // particle system from its first child.
        engine::RegisterComponent<EffectManager>("EffectManager")
            .Field("m_EffectRoot", &EffectManager::m_EffectRoot)
            .Field("m_Effect", &EffectManager::m_Effect)
            .Field("m_FireEffect", &EffectManager::m_FireEffect);
        engine::RegisterComponent<PointerInputController>("PointerInputController")
            .Field("swipeThreshold", &PointerInputController::swipeThreshold)
            .Field("moveThreshold", &PointerInputController::moveThreshold);
        engine::RegisterComponent<StandaloneInputController>("StandaloneInputController");
        // angle is left out because Start overwrites it with the node's own rotation, which is
        // where a start turn belongs.
        engine::RegisterComponent<AutoRotation>("AutoRotation")
            .Field("speed", &AutoRotation::speed)
            .Field("isForward", &AutoRotation::isForward);
        engine::RegisterComponent<Rotate>("Rotate");
        // objs is left out because Refresh clears and refills it.
        engine::RegisterComponent<UGUICircle>("UGUICircle")
            .Field("root", &UGUICircle::root)
            .Field("radius", &UGUICircle::radius)
            .Field("isForward", &UGUICircle::isForward);
        engine::RegisterComponent<SetThemeColor>("SetThemeColor")
            .Field("colorType", &SetThemeColor::colorType)
            .Field("index", &SetThemeColor::index);
        engine::RegisterComponent<StatuImage>("StatuImage")
            .Field("Sprites", &StatuImage::Sprites)
            .Field("img", &StatuImage::img)
            .Field("material", &StatuImage::material);
        engine::RegisterComponent<SfxButton>("SfxButton").Field("icon", &SfxButton::icon);
        engine::RegisterComponent<ToggleTextColor>("ToggleTextColor")
            .Field("toggle", &ToggleTextColor::toggle)
            .Field("text", &ToggleTextColor::text)
            .Field("normalColor", &ToggleTextColor::normalColor)
            .Field("selectedColor", &ToggleTextColor::selectedColor);
        engine::RegisterComponent<UIEffect>("UIEffect").Field("type", &UIEffect::type);
        engine::RegisterComponent<UIGray>("UIGray").Field("grayType", &UIGray::grayType);
        // The value only gives the static something to hold.
        return true;
    }();
    (void)registered;
}
