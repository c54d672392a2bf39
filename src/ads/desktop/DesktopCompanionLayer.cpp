#include "ads/desktop/DesktopCompanionLayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/GameUtil.h"
#include "util/Timer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
constexpr const char* kPackage = "com.corvan.utils.mopub.";
constexpr const char* kHelper = "com.corvan.utils.helper.Helper";
constexpr int kOverlayOrder = 32000;  // above every view, dialog and toast

const engine::Color kShade{0.05f, 0.05f, 0.08f, 0.88f};
const engine::Color kPanel{0.98f, 0.93f, 0.55f, 1.0f};
const engine::Color kInk{0.12f, 0.10f, 0.10f, 1.0f};
const engine::Color kButton{0.85f, 0.25f, 0.20f, 1.0f};
const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Throws for a missing argument or one of another type, so a malformed call stops here instead of
// going on with an empty unit id.
std::string Arg(const std::vector<JavaBridge::Value>& args, std::size_t index) {
    if (index >= args.size()) throw std::invalid_argument("missing argument");
    if (const std::string* text = std::get_if<std::string>(&args[index])) return *text;
    throw std::invalid_argument("argument is not a string");
}

// Fills the parent.
void Stretch(engine::Node& node) {
    engine::RectTransform& t = node.Transform();
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {0, 0};
    t.anchoredPosition = {0, 0};
}

// Placed by its top-left corner, y down from the parent's top.
void PlaceTopLeft(engine::Node& node, engine::Rect rect) {
    engine::RectTransform& t = node.Transform();
    t.anchorMin = {0, 1};
    t.anchorMax = {0, 1};
    t.pivot = {0, 1};
    // The anchor is the parent's top edge and y grows upwards there, so a rect with y 460 is
    // placed at -460.
    t.anchoredPosition = {rect.x, -rect.y};
    t.sizeDelta = {rect.width, rect.height};
}

engine::Text* AddText(engine::Node& parent, const std::string& name, const std::string& text, int size,
                      engine::Rect topLeft, engine::Color color) {
    engine::Node* node = parent.CreateChild(name);
    PlaceTopLeft(*node, topLeft);
    auto* label = node->AddComponent<engine::Text>(text);
    label->SetFontSize(size);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetColor(color);
    // Labels let the pointer through, so a tap on the word "Close" reaches the button under it.
    label->SetRaycastTarget(false);
    return label;
}

// Reads the form MopubWrapper::ToJson writes, with numbers held as strings: posX "12", posY "2",
// sizeX "1080", sizeY "181" give {12, 2, 1080, 181}. A missing member, an unquoted number or text
// that is no number throws; Show catches it.
engine::Rect ParseRect(const std::string& json) {
    const nlohmann::json rect = nlohmann::json::parse(json);
    auto number = [&rect](const char* key) { return std::stof(rect.at(key).get<std::string>()); };
    return {number("posX"), number("posY"), number("sizeX"), number("sizeY")};
}
}  // namespace

std::shared_ptr<DesktopCompanionLayer> DesktopCompanionLayer::Make(SimulatedAdNetworkSettings settings,
                                                                   std::uint64_t seed) {
    // The object has to be owned by a shared_ptr: with no such owner weak_from_this is empty, and
    // every timer and button callback would do nothing. The constructor is private, which rules
    // out make_shared.
    return std::shared_ptr<DesktopCompanionLayer>(new DesktopCompanionLayer(std::move(settings), seed));
}

DesktopCompanionLayer::DesktopCompanionLayer(SimulatedAdNetworkSettings settings, std::uint64_t seed)
    : network_(std::move(settings), seed) {}

// Load timers are not kept, so they cannot be cancelled here; one that fires later finds its weak
// pointer empty and returns.
DesktopCompanionLayer::~DesktopCompanionLayer() { Timer::Cancel(videoTimer_, false); }

bool DesktopCompanionLayer::NewObject(const std::string& className) {
    Format format;
    if (className != kHelper && className != std::string(kPackage) + "AdManager" && !FormatOf(className, format))
        return false;
    created_.insert(className);
    return true;
}

// Writes format only when the class is one of the six ad formats; callers must check the result
// before they read it.
bool DesktopCompanionLayer::FormatOf(const std::string& className, Format& format) {
    static const std::map<std::string, Format> kClasses = {
        {std::string(kPackage) + "InterstitialAD", Format::Interstitial},
        {std::string(kPackage) + "RewardVideoAD", Format::Reward},
        {std::string(kPackage) + "BannerAD", Format::Banner},
        {std::string(kPackage) + "NativeBannerAd", Format::NativeBanner},
        {std::string(kPackage) + "NativeCardAd", Format::NativeCard},
        {std::string(kPackage) + "NativeVideoAd", Format::NativeFull},
    };
    auto found = kClasses.find(className);
    if (found == kClasses.end()) return false;
    format = found->second;
    return true;
}

JavaBridge::Value DesktopCompanionLayer::CallStatic(const std::string& className, const std::string& method,
                                                    const std::vector<Value>& args) {
    if (className == kHelper) {
        if (method == "GetDeviceId") return GameUtil::GetDeviceHelper()->GetDeviceId();
        if (method == "GetMacAddress") return GameUtil::GetDeviceHelper()->GetMacAddress();
        throw std::invalid_argument("Helper has no method " + method);
    }
    if (className == std::string(kPackage) + "AdManager") {
        if (method == "Init") {
            engine::Log::Info("desktop ads: simulated network started (fill rate " +
                              std::to_string(network_.Settings().fillRate) + ")");
            JavaBridge::SendMessage(kReceiver, "OnInitFinish", "true");
            return {};
        }
        // The comma runs Hide first and then yields the empty Value that stands for a void Java
        // method.
        if (method == "HideNativeBanner") return Hide(Format::NativeBanner, Arg(args, 0)), Value{};
        if (method == "HideNativeCard") return Hide(Format::NativeCard, Arg(args, 0)), Value{};
        if (method == "HideNativeFull") return Hide(Format::NativeFull, Arg(args, 0)), Value{};
        throw std::invalid_argument("AdManager has no method " + method);
    }
    Format format;
    if (!FormatOf(className, format)) throw std::invalid_argument("no Java class " + className);
    if (method == "IsLoaded") return IsLoaded(format, Arg(args, 0));
    if (method == "Load") return Load(format, Arg(args, 0)), Value{};
    if (method == "Show") {
        std::string key = Arg(args, 0);
        // Load stored the bare unit, so the layout part has to go before the lookup: "abc|2"
        // becomes "abc", and a key with no bar stays whole.
        if (format == Format::NativeFull) key = key.substr(0, key.find('|'));  // "unit|layout"
        // Framed formats must bring a rectangle as second argument, or Arg throws before anything
        // changes. Full-screen formats pass an empty string that Show does not read.
        const bool framed = format == Format::Banner || format == Format::NativeBanner || format == Format::NativeCard;
        Show(format, key, framed ? Arg(args, 1) : std::string());
        return {};
    }
    // The native formats are hidden through AdManager above; interstitials and rewarded videos
    // have no hide call and end in the throw below.
    if (method == "Hide" && format == Format::Banner) return Hide(format, Arg(args, 0)), Value{};
    if (method == "SetMaxClickCnt" && format == Format::NativeFull) {
        if (args.empty() || !std::holds_alternative<int>(args[0])) throw std::invalid_argument("SetMaxClickCnt(int)");
        maxClickCnt_ = std::get<int>(args[0]);
        return {};
    }
    throw std::invalid_argument(className + " has no method " + method);
}

// ---- loading ----

bool DesktopCompanionLayer::IsLoaded(Format format, const std::string& key) const {
    // The format is part of the entry, so one unit id loaded under two formats counts as two
    // separate loads.
    return loaded_.count({static_cast<int>(format), key}) != 0;
}

void DesktopCompanionLayer::Load(Format format, const std::string& key) {
    // The outcome is fixed now and not when the timer fires, so the order of Load calls alone
    // decides which random numbers each load gets, whichever answer arrives first.
    const SimulatedAdNetwork::Answer answer = network_.NextLoad();
    std::weak_ptr<DesktopCompanionLayer> self = weak_from_this();
    auto answerLoad = [self, format, key, answer] {
        auto layer = self.lock();
        if (!layer) return;
        if (answer.filled) {
            // Stored before the callback goes out, so a listener that asks IsLoaded or shows the
            // ad at once finds it. Two fills of the same unit leave one entry, good for one Show.
            layer->loaded_.insert({static_cast<int>(format), key});
            layer->Send(format, "Load", {"unitId", key});
        } else {
            layer->Send(format, "Fail", {"unitId", key, "errorMsg", answer.failure});
        }
    };
    // Real time: a load started under a full-screen ad (game clock frozen) still arrives.
    Timer::Register(static_cast<float>(answer.latencySeconds), answerLoad, {}, false, true);
}

// ---- callbacks ----

void DesktopCompanionLayer::Send(Format format, const char* event, std::vector<std::string> pairs) {
    // The name must match the receiver's method letter for letter: Reward with "Close" gives
    // "OnRewardAdClose", while native events start with a small "o". The three native formats
    // share their names, so the unit id in the message tells them apart.
    std::string method;
    switch (format) {
    case Format::Interstitial: method = std::string("OnInterstitial") + event; break;
    case Format::Reward: method = std::string("OnRewardAd") + event; break;
    case Format::Banner: method = std::string("OnBanner") + event; break;
    case Format::NativeBanner:
    case Format::NativeCard:
    case Format::NativeFull: method = std::string("onNative") + event; break;
    }
    JavaBridge::SendMessage(kReceiver, method, GameUtil::ConvertKeyValue2Json(pairs));
}

// ---- showing ----

void DesktopCompanionLayer::Show(Format format, const std::string& key, const std::string& rectJson) {
    // A refused Show sends no impression and no close.
    if (!IsLoaded(format, key)) {
        engine::Log::Warning("desktop ads: Show of " + key + " with nothing loaded; ignored");
        return;
    }
    // One fill is good for one Show; IsLoaded is false from here until another Load of this unit
    // fills.
    loaded_.erase({static_cast<int>(format), key});
    // The ad being replaced goes without a Close callback. For a rewarded video this also stops
    // its timer, which could otherwise mark the new video as earned.
    Hide(format, key);  // one ad of a format at a time
    engine::Node* node = nullptr;
    switch (format) {
    case Format::Interstitial:
        node = DrawFullScreen("AdInterstitial", "Interstitial ad\n(stand-in, simulated network)",
                              "AdInterstitialClose", format);
        break;
    case Format::NativeFull:
        node = DrawFullScreen("AdNativeFull", "Full-screen native ad\n(stand-in)", "AdNativeFullClose", format);
        break;
    case Format::Reward: {
        node = DrawFullScreen("AdRewardVideo", "Rewarded video\n(stand-in, simulated network)", "AdRewardClose",
                              format);
        if (!node) break;
        const double seconds = network_.Settings().videoSeconds;
        // Sits on the panel, just below the "AD" label, which ends at 460 + 480 + 200 = 1140.
        engine::Text* countdown = AddText(*node, "AdCountdown", "", 48, {140, 1150, 800, 120}, kInk);
        engine::Handle<engine::Text> label(countdown);
        videoEarned_ = false;
        std::weak_ptr<DesktopCompanionLayer> self = weak_from_this();
        // Rounds up, so the count does not reach 0 early: with 5 seconds, 0 elapsed shows 5 and
        // 4.2 elapsed shows 1.
        auto tick = [label, seconds](float elapsed) {
            if (engine::Text* text = label.Get())
                text->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(seconds - elapsed))) + " s");
        };
        // The one place that sets videoEarned_ to true; closing before this runs reports no
        // reward.
        auto done = [self, label] {
            if (auto layer = self.lock()) layer->videoEarned_ = true;
            if (engine::Text* text = label.Get()) text->SetText("Reward earned: close the video");
        };
        // The label was created empty; this writes the full time before the timer's first update.
        tick(0.0f);
        Timer::Cancel(videoTimer_, false);
        videoTimer_ = Timer::Register(static_cast<float>(seconds), done, tick, false, true);
        break;
    }
    case Format::Banner:
    case Format::NativeBanner:
    case Format::NativeCard: {
        engine::Rect rect;
        try {
            rect = ParseRect(rectJson);
        } catch (const std::exception& error) {
            engine::Log::Error("desktop ads: bad rectangle for " + key + ": " + error.what());
            return;
        }
        engine::Log::Info("desktop ads: " + key + " drawn in " + rectJson);
        // Only the card gets a close button. A banner has an empty close name and stays until it
        // is hidden or replaced.
        if (format == Format::NativeCard)
            node = DrawInRect("AdNativeCard", "Native ad card (stand-in)", rect, "AdNativeCardClose", format);
        else
            node = DrawInRect(format == Format::Banner ? "AdBanner" : "AdNativeBanner", "Banner ad (stand-in)", rect,
                              "", format);
        break;
    }
    }
    // Without a running engine there is no overlay and so no node: nothing is recorded and no
    // impression is sent.
    if (!node) return;
    // Recorded before the observer and the callback run, so either of them can already hide or
    // close this ad.
    shown_[static_cast<int>(format)] = {node->GetHandle(), key};
    if (observer_) observer_("+" + node->Name());
    Send(format, "Impression", {"unitId", key});
}

// Ignores the unit id, since a format has at most one entry in shown_. With nothing shown it does
// nothing.
void DesktopCompanionLayer::Hide(Format format, const std::string&) {
    auto found = shown_.find(static_cast<int>(format));
    if (found == shown_.end()) return;
    std::string name;
    if (engine::Node* node = found->second.node.Get()) {
        // The name is copied before the node is destroyed. If the node was already gone, the name
        // stays empty, the entry is still erased and the observer hears nothing.
        name = node->Name();
        engine::Destroy(node);
    }
    shown_.erase(found);
    if (observer_ && !name.empty()) observer_("-" + name);
    if (format == Format::Reward) Timer::Cancel(videoTimer_, false);
}

void DesktopCompanionLayer::Close(Format format, bool rewarded) {
    auto found = shown_.find(static_cast<int>(format));
    if (found == shown_.end()) return;
    // A copy, because Hide erases the entry that holds the key.
    const std::string key = found->second.key;
    // Removed before the callback goes out; the other way round, an ad of this format shown by the
    // listener would be taken down here.
    Hide(format, key);
    if (format == Format::Reward)
        Send(format, "Close", {"unitId", key, "isRewarded", rewarded ? "true" : "false"});
    else
        Send(format, "Close", {"unitId", key});
}

bool DesktopCompanionLayer::TakeBackKey() {
    // Stops at the first ad it closes, so one key press closes one ad. False means no full-screen
    // ad was up; banners and cards do not take the key.
    return CloseInterstitial() || CloseRewardVideo() || CloseNativeFull();
}

bool DesktopCompanionLayer::CloseInterstitial() {
    if (!shown_.count(static_cast<int>(Format::Interstitial))) return false;
    Close(Format::Interstitial, false);
    return true;
}

bool DesktopCompanionLayer::CloseRewardVideo() {
    if (!shown_.count(static_cast<int>(Format::Reward))) return false;
    // Backing out of a video before its time is up therefore reports "isRewarded":"false".
    Close(Format::Reward, videoEarned_);
    return true;
}

bool DesktopCompanionLayer::CloseNativeCard() {
    if (!shown_.count(static_cast<int>(Format::NativeCard))) return false;
    Close(Format::NativeCard, false);
    return true;
}

bool DesktopCompanionLayer::CloseNativeFull() {
    if (!shown_.count(static_cast<int>(Format::NativeFull))) return false;
    Close(Format::NativeFull, false);
    return true;
}

bool DesktopCompanionLayer::IsDrawn(const std::string& nodeName) const {
    for (const auto& [format, shown] : shown_)
        if (const engine::Node* node = shown.node.Get(); node && node->Name() == nodeName) return true;
    return false;
}

// ---- drawing ----

engine::Node* DesktopCompanionLayer::Overlay() {
    if (engine::Node* known = overlay_.Get(); known && !known->IsBeingDestroyed()) return known;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine::Node* node = engine->CreateNode("AdStandIns");
    engine->DontDestroyOnLoad(node);
    Stretch(*node);
    auto* canvas = node->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingLayerName("ForwardUI");
    canvas->SetSortingOrder(kOverlayOrder);
    node->AddComponent<engine::GraphicRaycaster>();
    overlay_ = node->GetHandle();
    return node;
}

engine::Node* DesktopCompanionLayer::DrawFullScreen(const std::string& name, const std::string& title,
                                                    const std::string& closeName, Format format) {
    engine::Node* overlay = Overlay();
    if (!overlay) return nullptr;
    engine::Node* root = overlay->CreateChild(name);
    Stretch(*root);
    root->AddComponent<engine::Image>()->SetColor(kShade);  // takes every tap under the ad
    engine::Node* panel = root->CreateChild("AdPanel");
    PlaceTopLeft(*panel, {90, 460, 900, 1000});
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->SetColor(kPanel);
    AddText(*panel, "AdTitle", title, 64, {40, 160, 820, 300}, kInk);
    AddText(*panel, "AdLabel", "AD", 150, {300, 480, 300, 200}, kButton);

    engine::Node* close = root->CreateChild(closeName);
    // Belongs to the root, not the panel: its bottom edge at 330 + 110 = 440 leaves 20 units above
    // the panel's top at 460.
    PlaceTopLeft(*close, {780, 330, 200, 110});
    close->AddComponent<engine::Image>()->SetColor(kButton);
    AddText(*close, "AdCloseText", "Close", 48, {0, 0, 200, 110}, kWhite);
    std::weak_ptr<DesktopCompanionLayer> self = weak_from_this();
    const bool rewardFormat = format == Format::Reward;
    close->AddComponent<engine::Button>()->onClick.Subscribe([self, format, rewardFormat] {
        // videoEarned_ is read at the tap, not when the button is made; at that point the video
        // has not yet played.
        if (auto layer = self.lock()) layer->Close(format, rewardFormat && layer->videoEarned_);
    });
    return root;
}

engine::Node* DesktopCompanionLayer::DrawInRect(const std::string& name, const std::string& title, engine::Rect rect,
                                                const std::string& closeName, Format format) {
    engine::Node* overlay = Overlay();
    if (!overlay) return nullptr;
    engine::Node* root = overlay->CreateChild(name);
    PlaceTopLeft(*root, rect);
    root->AddComponent<engine::Image>()->SetColor(kPanel);
    // Three tenths of the height, kept within 24 and 56: a height of 181 gives 54, 50 gives 24 and
    // 300 gives 56.
    AddText(*root, "AdTitle", title, static_cast<int>(std::clamp(rect.height * 0.3f, 24.0f, 56.0f)),
            {0, 0, rect.width, rect.height}, kInk);
    if (!closeName.empty()) {
        engine::Node* close = root->CreateChild(closeName);
        // Leaves 10 units to the right and above: in a card 1080 wide the button runs from 970 to
        // 1070.
        PlaceTopLeft(*close, {rect.width - 110, 10, 100, 70});
        close->AddComponent<engine::Image>()->SetColor(kButton);
        AddText(*close, "AdCloseText", "X", 44, {0, 0, 100, 70}, kWhite);
        std::weak_ptr<DesktopCompanionLayer> self = weak_from_this();
        close->AddComponent<engine::Button>()->onClick.Subscribe([self, format] {
            if (auto layer = self.lock()) layer->Close(format, false);
        });
    }
    return root;
}
