#include "ui/NativeAdSlot.h"

#include "ads/AdTool.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"
#include "ui/BaseView.h"
#include "ui/CutoutSafeArea.h"
#include "ui/UIManager.h"
#include "util/GameUtil.h"

#include <utility>

namespace UI {

namespace {
NativeAdSlot::Provider& CurrentProvider() {
    static NativeAdSlot::Provider provider;
    return provider;
}

engine::Handle<UGUINativeAdRoot>& LiveRoot() {
    static engine::Handle<UGUINativeAdRoot> root;
    return root;
}

void SetActive(const engine::Handle<engine::Node>& node, bool active) {
    if (engine::Node* live = node.Get()) live->SetActive(active);
}

const char* KindName(NativeAdType kind) {
    switch (kind) {
    case NativeAdType::Banner: return "Banner";
    case NativeAdType::LevelComplete: return "LevelComplete";
    case NativeAdType::None: break;
    }
    return "None";
}
}  // namespace

void NativeAdSlot::SetProvider(Provider provider) { CurrentProvider() = std::move(provider); }

const NativeAdSlot::Provider& NativeAdSlot::GetProvider() { return CurrentProvider(); }

// ---- the slot ----

void UGUINativeAdUI::Show(BaseView& view) {
    active = true;
    SetAvaiable(true, true, &view, "");
}

void UGUINativeAdUI::Hide(BaseView& view, bool needUnReady) {
    active = false;
    SetAvaiable(false, false, &view, "");
    if (needUnReady) {
        SetActive(unReadyView, true);
        SetActive(adbgRoot, true);
    }
}

void UGUINativeAdUI::SetAvaiable(bool value, bool isCheck, BaseView* view, const std::string& sourceText) {
    engine::Log::Info(GameUtil::Format("SetAvaiable value:{0} , isCheck:{1} , view:{2} , type:{3} , source:{4}",
                                       value ? "True" : "False", isCheck ? "True" : "False",
                                       view ? view->GetNode().Name() : std::string(), KindName(nativeAdType),
                                       sourceText));
    if (view) {
        safeArea = view->safeArea;
        source = view->source;
    }
    // The set-up clears IsCheck, so it comes first.
    if (!isInitAd && nativeAdType != NativeAdType::None) InitAd();
    IsCheck = isCheck;
    SetAvaiable(value);
}

void UGUINativeAdUI::SetAvaiable(bool value) {
    if (nativeAdType == NativeAdType::None) return;
    if (!isInitAd) InitAd();
    AdTool& ads = AdTool::inst();
    if (nativeAdType == NativeAdType::LevelComplete) {
        if (value) {
            isShow = ads.ShowNativeDefault(*this, source, {});
        } else {
            ads.HideNativeDefault(source);
            isShow = false;
        }
    } else {
        if (value) {
            isShow = ads.ShowBannerDefault(*this, source);
        } else {
            ads.HideBannerDefault(source);
            isShow = false;
        }
        if (CutoutSafeArea* area = safeArea.Get()) area->SetOfficeBottom(value && isShow ? height : 0.0f);
    }
    SetActive(unReadyView, value && !isShow);
    SetActive(adbgRoot, value);
    SetActive(bg, isShow);
}

bool UGUINativeAdUI::IsAdAvaiable() {
    if (nativeAdType == NativeAdType::LevelComplete) return AdTool::inst().IsNativeAvaiable();
    if (nativeAdType == NativeAdType::Banner) return AdTool::inst().IsBannerAvaiable();
    return false;
}

bool UGUINativeAdUI::isPadScreen() const {
    const engine::Vector2 screen = engine::RectLayout::ScreenSize(GetNode());
    return screen.y > 0 && screen.x / screen.y >= 0.75f;
}

void UGUINativeAdUI::InitAd() {
    isInitAd = true;
    engine::Node* area = root.Get();
    const engine::Vector2 areaSize = area ? engine::RectLayout::Size(*area) : engine::Vector2{};
    height = areaSize.y;
    const engine::Vector2 screen = engine::RectLayout::ScreenSize(GetNode());
    scale = {screen.x / 1080.0f, screen.y / 1920.0f};
    if (nativeAdType == NativeAdType::LevelComplete) {
        if (isPadScreen())
            scale = {1920.0f / screen.y, 1920.0f / screen.y};
        else
            scale = {screen.x / 1080.0f, screen.x / 1080.0f};
    }
    engine::Vector3& local = GetNode().Transform().localScale;
    local.x *= scale.x;
    local.y *= scale.y;
    rootSize = GameUtil::ScaleVector(areaSize, scale);
    if (nativeAdType == NativeAdType::Banner && area) {
        const engine::Rect safe = GameUtil::GetSafeArea();
        area->Transform().anchoredPosition = {rootPos.x, safe.y - rootPos.y};
    }
    viewRect = {rootPos.x, rootPos.y, rootSize.x, rootSize.y};
    IsCheck = false;
    SetActive(unReadyView, false);
    SetActive(adbgRoot, false);
}

void UGUINativeAdUI::Update() {
    if (nativeAdType == NativeAdType::None || isShow || !IsCheck) return;
    if (time < 0.0f) {
        time = IntervalCheckTime;
        SetAvaiable(true);
    } else {
        // Real time: the game-over and pause dialogs freeze the game clock, and their slots still retry.
        time -= GetEngine().UnscaledDeltaTime();
    }
}

void UGUINativeAdUI::OnDisable() {
    // At quit the ad stack may already be gone, and there is nothing left to hide for.
    if (isInitAd && active && !GetEngine().IsQuitting()) SetAvaiable(false);
}

// ---- the overlay ----

UGUINativeAdRoot* UGUINativeAdRoot::inst() {
    UGUINativeAdRoot* live = LiveRoot().Get();
    return live && !live->IsBeingDestroyed() ? live : nullptr;
}

UGUINativeAdUI* UGUINativeAdRoot::Create(BaseView&, engine::Node*, NativeAdType kind) {
    if (kind == NativeAdType::None) return nullptr;
    UGUINativeAdRoot* overlay = inst();
    if (!overlay) {
        auto templ = engine::Resources::Load<engine::Template>(kTemplate);
        engine::Node* made = templ ? engine::Instantiate(templ, nullptr, true, "NativeAd") : nullptr;
        overlay = made ? made->GetComponent<UGUINativeAdRoot>() : nullptr;
        if (!overlay) {
            engine::Log::Error(std::string("Load native ad overlay failure:") + kTemplate);
            if (made) engine::Destroy(made);
            return nullptr;
        }
        // Kept across scene changes: views are made once and keep the slots they were handed.
        overlay->GetEngine().DontDestroyOnLoad(made);
        LiveRoot() = engine::Handle<UGUINativeAdRoot>(overlay);
        overlay->Init();
    }
    auto found = overlay->adDic.find(kind);
    return found == overlay->adDic.end() ? nullptr : found->second.Get();
}

void UGUINativeAdRoot::Init() {
    if (isInit) return;
    isInit = true;
    adDic.clear();
    canvasScaler = engine::Handle<engine::CanvasScaler>(GetNode().GetComponent<engine::CanvasScaler>());
    if (engine::Canvas* canvas = GetNode().GetComponent<engine::Canvas>()) {
        if (UIManager::Exists()) canvas->SetWorldCamera(UIManager::Instance().UICamera());
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetSortingLayerName(UIManager::LAYER_FORWARD_UI);
        canvas->SetSortingOrder(30000);
        canvas->SetOverrideSorting(true);
    }
    for (engine::Node* child : GetNode().Children()) {
        UGUINativeAdUI* slot = child->GetComponent<UGUINativeAdUI>();
        if (!slot) continue;
        if (slot->nativeAdType == NativeAdType::None) {
            engine::Log::Error(" native ad type failed " + child->Name());
            continue;
        }
        adDic[slot->nativeAdType] = engine::Handle<UGUINativeAdUI>(slot);
    }
}

void UGUINativeAdRoot::InstallProvider() {
    NativeAdSlot::SetProvider([](BaseView& view, engine::Node* parent, NativeAdType kind) -> engine::Component* {
        return UGUINativeAdRoot::Create(view, parent, kind);
    });
}

}  // namespace UI
