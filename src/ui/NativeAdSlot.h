#pragma once
// Native-ad slots: the screen areas where the companion layer draws banners and native cards. A view lists the
// kinds it shows; every view shares one slot of a kind on the overlay "Prefabs/NativeAd" (UGUINativeAdRoot),
// which the provider below hands out. While its view is on screen a slot asks the ad facade to show its ad,
// retries once a second while none is ready, and lifts the view's safe area by a shown banner's height.

#include "ads/NativeAdArea.h"
#include "ads/NativeAdType.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class CanvasScaler;
class Node;
}  // namespace engine

namespace UI {

class BaseView;
class CutoutSafeArea;

class NativeAdSlot {
public:
    virtual ~NativeAdSlot() = default;
    // The view that hosts the slot comes on screen.
    virtual void Show(BaseView& view) = 0;
    // The view leaves; with `needUnReady` the slot keeps its placeholder showing.
    virtual void Hide(BaseView& view, bool needUnReady) = 0;

    // The slot component (it must also be a NativeAdSlot) for `kind` in `view` under `adParent`, or nullptr.
    using Provider = std::function<engine::Component*(BaseView& view, engine::Node* adParent, NativeAdType kind)>;
    static void SetProvider(Provider provider);
    static const Provider& GetProvider();
};

// One slot. Author fields come from the template.
class UGUINativeAdUI : public engine::Component, public NativeAdSlot, public NativeAdArea {
public:
    static constexpr float IntervalCheckTime = 1.0f;

    NativeAdType nativeAdType = NativeAdType::None;    // author
    engine::Handle<engine::Node> root;                 // author: the area the ad covers
    engine::Handle<engine::Node> bg;                   // author, optional: shown while an ad is shown
    engine::Handle<engine::Node> adbgRoot;             // author, optional: shown while the slot is active
    engine::Handle<engine::Node> unReadyView;          // author, optional: shown while active without an ad
    engine::Vector2 rootPos;                           // author: top-left of the area

    std::string source;
    engine::Handle<CutoutSafeArea> safeArea;
    bool IsCheck = false;
    bool isShow = false;
    float time = 0.0f;
    bool isInitAd = false;
    engine::Vector2 scale{1, 1};
    engine::Vector2 rootSize;
    float height = 0.0f;
    engine::Rect viewRect;
    bool active = false;

    void Show(BaseView& view) override;
    void Hide(BaseView& view, bool needUnReady) override;
    void SetAvaiable(bool value, bool isCheck, BaseView* view, const std::string& sourceText);
    void SetAvaiable(bool value);
    bool IsAdAvaiable();
    bool isPadScreen() const;
    // The one-time set-up (scale, size, the banner's place); runs when the slot is first shown.
    void InitAd();

    engine::Node* AdRoot() const override { return root.Get(); }
    engine::Vector2 AdScale() const override { return scale; }

protected:
    void Update() override;
    void OnDisable() override;
};

// The overlay that holds one slot per kind.
class UGUINativeAdRoot : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/NativeAd";

    // The slot of `kind` on the current overlay (made from the template when none is alive), or nullptr.
    static UGUINativeAdUI* Create(BaseView& view, engine::Node* parent, NativeAdType kind);
    // The live overlay, or nullptr.
    static UGUINativeAdRoot* inst();
    // Makes Create the views' slot provider.
    static void InstallProvider();

    void Init();
    std::map<NativeAdType, engine::Handle<UGUINativeAdUI>> adDic;
    engine::Handle<engine::CanvasScaler> canvasScaler;
    bool isInit = false;
};

}  // namespace UI
