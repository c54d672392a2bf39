/*
 * Makes the UI's component types known to the template system, each under a name and with the
 * fields a template can fill in. RegisterUIComponents is the way in: it runs the registrations
 * that live in other modules, then the three local groups for views, layers and widgets. Each
 * field pairs a string with a member pointer, so renaming a C++ member can leave the string as it
 * is, while changing the string breaks the templates that use it.
 */
#include "ui/UIComponents.h"

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/template/ComponentRegistry.h"
#include "lang/LocalizedText.h"
#include "media/MediaComponents.h"
#include "ui/AnimateView.h"
#include "ui/GameLayers.h"
#include "ui/CanvasLayer.h"
#include "ui/CommonAnimation.h"
#include "ui/CutoutSafeArea.h"
#include "ui/CutoutTitleAdapter.h"
#include "ui/DialogView.h"
#include "ui/LoopText.h"
#include "ui/NoticeTip.h"
#include "ui/ParticleLayer.h"
#include "ui/ScreenCutoutCamera.h"
#include "ui/SettingView.h"
#include "ui/TipView.h"
#include "ui/UIAdaptive.h"
#include "ui/NativeAdSlot.h"

#include <array>
#include <string_view>
#include <utility>

// A view's template names the native-ad slots it shows: "nativeAdTypes": ["Banner"].
template <>
struct engine::EnumNames<NativeAdType> {
    // A new ad type needs its pair here and a larger array size. Too small a size does not
    // compile; too large a one leaves an entry with an empty name.
    static constexpr std::array<std::pair<std::string_view, NativeAdType>, 3> kValues{
        {{"None", NativeAdType::None}, {"Banner", NativeAdType::Banner}, {"LevelComplete", NativeAdType::LevelComplete}}};
};

namespace UI {

namespace {

// Bases before the types that build on them: a derived type copies its base's properties when registered.
void RegisterViews() {
    // These four properties reach every view type below that names a base, since AnimateView
    // copies them and the others copy AnimateView's.
    engine::RegisterComponent<BaseView>("BaseView")
        .Field("nativeAdTypes", &BaseView::nativeAdTypes)
        .Field("adParent", &BaseView::adParent)
        .Field("mMaskBtn", &BaseView::mMaskBtn)
        .Field("mCloseBtn", &BaseView::mCloseBtn);
    // Two properties of its own on top of the four copied, so a type built on it starts with six.
    engine::RegisterComponent<AnimateView>("AnimateView")
        .Base<BaseView>()
        .Field("_animator", &AnimateView::_animator)
        .Field("anims", &AnimateView::anims);
    // Seven of its own and six copied: a dialog's template can set thirteen properties.
    engine::RegisterComponent<DialogView>("DialogView")
        .Base<AnimateView>()
        .Field("btnOk", &DialogView::btnOk)
        .Field("btnCenter", &DialogView::btnCenter)
        .Field("btnClose", &DialogView::btnClose)
        .Field("txtTitle", &DialogView::txtTitle)
        .Field("txtContent", &DialogView::txtContent)
        .Field("txtOk", &DialogView::txtOk)
        .Field("txtCenter", &DialogView::txtCenter);
    // Only the references a template wires up are listed. showTime, isStart and _tipContext are
    // running state that the view sets for itself on each toast.
    engine::RegisterComponent<TipView>("TipView")
        .Base<AnimateView>()
        .Field("contextTxt", &TipView::contextTxt)
        .Field("canvasGroup", &TipView::canvasGroup)
        .Field("panel", &TipView::panel)
        .Field("fitter", &TipView::fitter);
    // It adds no fields; the vibration row is found by its path in the node tree, so that path has
    // to match the template.
    engine::RegisterComponent<SettingView>("SettingView").Base<AnimateView>();
    engine::RegisterComponent<UGUINativeAdRoot>("UGUINativeAdRoot");
    engine::RegisterComponent<UGUINativeAdUI>("UGUINativeAdUI")
        .Field("nativeAdType", &UGUINativeAdUI::nativeAdType)
        .Field("root", &UGUINativeAdUI::root)
        .Field("bg", &UGUINativeAdUI::bg)
        .Field("adbgRoot", &UGUINativeAdUI::adbgRoot)
        .Field("unReadyView", &UGUINativeAdUI::unReadyView)
        .Field("rootPos", &UGUINativeAdUI::rootPos);
}

void RegisterLayersAndCutout() {
    engine::RegisterComponent<CanvasLayer>("CanvasLayer").Field("selfCanvas", &CanvasLayer::selfCanvas);
    // No field is listed because particleSystems is collected from the children on every refresh,
    // which would discard anything a template put there.
    engine::RegisterComponent<ParticleLayer>("ParticleLayer");
    engine::RegisterComponent<CutoutSafeArea>("CutoutSafeArea")
        .Field("isDisposeBannerOffice", &CutoutSafeArea::isDisposeBannerOffice)
        .Field("officeBottom", &CutoutSafeArea::officeBottom);
    engine::RegisterComponent<CutoutTitleAdapter>("CutoutTitleAdapter")
        .Field("defaultHeight", &CutoutTitleAdapter::defaultHeight);
    // Each of the three can be left out of a template: the rectangles have defaults in the class,
    // and an unset _camera is looked up on the same object.
    engine::RegisterComponent<ScreenCutoutCamera>("ScreenCutoutCamera")
        .Field("cutoutSize", &ScreenCutoutCamera::cutoutSize)
        .Field("normalSize", &ScreenCutoutCamera::normalSize)
        .Field("_camera", &ScreenCutoutCamera::_camera);
    // Only the reference size can be set; the device size and adjustor are worked out in Adapt. A
    // reference of 1080 × 2160 would move the border between matching width and matching height
    // from 0.5625 to 0.5.
    engine::RegisterComponent<UIAdaptive>("UIAdaptive")
        .Field("standard_width", &UIAdaptive::standard_width)
        .Field("standard_height", &UIAdaptive::standard_height);
}

void RegisterWidgets() {
    using A = CommonAnimation;
    // Seven groups of four fields (a single value, its plural, a delay and a time) come first,
    // then eight settings for the whole animation. A new group should keep that naming pattern.
    // Templates must write "isFoward" exactly as it is spelled here.
    engine::RegisterComponent<CommonAnimation>("CommonAnimation")
        .Field("point", &A::point).Field("points", &A::points)
        .Field("pointDelayTime", &A::pointDelayTime).Field("pointTime", &A::pointTime)
        .Field("angle", &A::angle).Field("angles", &A::angles)
        .Field("angleDelayTime", &A::angleDelayTime).Field("angleTime", &A::angleTime)
        .Field("scale", &A::scale).Field("scales", &A::scales)
        .Field("scaleDelayTime", &A::scaleDelayTime).Field("scaleTime", &A::scaleTime)
        .Field("color", &A::color).Field("colors", &A::colors)
        .Field("colorDelayTime", &A::colorDelayTime).Field("colorTime", &A::colorTime)
        .Field("alpha", &A::alpha).Field("alphas", &A::alphas)
        .Field("alphaDelayTime", &A::alphaDelayTime).Field("alphaTime", &A::alphaTime)
        .Field("size", &A::size).Field("sizes", &A::sizes)
        .Field("sizeDelayTime", &A::sizeDelayTime).Field("sizeTime", &A::sizeTime)
        .Field("fillAmount", &A::fillAmount).Field("fillAmounts", &A::fillAmounts)
        .Field("fillAmountDelayTime", &A::fillAmountDelayTime).Field("fillAmountTime", &A::fillAmountTime)
        .Field("space", &A::space).Field("isLoop", &A::isLoop).Field("isPingPong", &A::isPingPong)
        .Field("isFoward", &A::isFoward).Field("isAutoPlay", &A::isAutoPlay).Field("isBackInit", &A::isBackInit)
        .Field("isDisappear", &A::isDisappear).Field("disType", &A::disType);
    engine::RegisterComponent<LoopText>("LoopText")
        .Field("text", &LoopText::text)
        .Field("canvasGroup", &LoopText::canvasGroup)
        .Field("fitter", &LoopText::fitter)
        .Field("textRectTf", &LoopText::textRectTf)
        .Field("root", &LoopText::root);
    // Only the three references can be set from a template; the line on show, the cache and the
    // timing fields are left out.
    engine::RegisterComponent<NoticeTip>("NoticeTip")
        .Field("root", &NoticeTip::root)
        .Field("lineTemplate", &NoticeTip::lineTemplate)
        .Field("parent", &NoticeTip::parent);
}

}  // namespace

// Call this before building any template that uses these types. Later calls return without
// touching the registry, and C++ makes a second thread wait while the first is still filling it.
void RegisterUIComponents() {
    // Registering a property twice would add it twice: the whole table is made once per process.
    static const bool registered = [] {
        RegisterGameLayers();
        // The view templates carry media widgets (switches, click sounds, press zooms).
        RegisterMediaComponents();
        engine::RegisterAnimatorComponent();
        RegisterLocalizedTextComponents();
        // The order inside this group matters, because a base has to be complete before a derived
        // type copies it; a field added to a base afterwards would not reach the types already
        // registered.
        RegisterViews();
        RegisterLayersAndCutout();
        RegisterWidgets();
        // The value carries no meaning; it only gives the static something to hold, so that the
        // lambda runs once.
        return true;
    }();
    (void)registered;
}

}  // namespace UI
