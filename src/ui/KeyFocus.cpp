#include "ui/KeyFocus.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/EventHandlers.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/resources/SpriteResource.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI {

namespace {

constexpr float kRingMargin = 18.0f;  // design units around the focused thing
constexpr float kSameLine = 12.0f;    // screen pixels: closer than this counts as level

bool TakesTaps(const engine::Node& node) {
    for (engine::Component* component : node.Components()) {
        if (!component->Enabled()) continue;
        if (dynamic_cast<engine::IPointerClickHandler*>(component)) return true;
    }
    return false;
}

void Collect(engine::Node& node, std::vector<engine::Node*>& into) {
    if (!node.ActiveInHierarchy() || node.IsBeingDestroyed()) return;
    if (node.Name() == KeyFocus::kRingName) return;
    if (TakesTaps(node)) into.push_back(&node);
    for (engine::Node* child : node.Children()) Collect(*child, into);
}

// The node a tap at the hit node reaches: the nearest one up its parents that takes taps.
const engine::Node* TapReceiver(const engine::Node* hit) {
    for (; hit; hit = hit->Parent()) {
        if (TakesTaps(*hit)) return hit;
    }
    return nullptr;
}

float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

KeyFocus* KeyFocus::Install(engine::Engine& engine) {
    if (KeyFocus* existing = engine.FindComponent<KeyFocus>(true)) return existing;
    engine::Node* node = engine.CreateNode("KeyFocus");
    if (!node) return nullptr;
    engine.DontDestroyOnLoad(node);
    return node->AddComponent<KeyFocus>();
}

engine::Node* KeyFocus::Focused() const { return shown_ ? focused_.Get() : nullptr; }

std::vector<KeyFocus::Target> KeyFocus::Targets() const {
    engine::Engine& eng = GetEngine();
    std::vector<engine::Node*> nodes;
    Collect(eng.SceneRoot(), nodes);
    Collect(eng.PersistentRoot(), nodes);
    engine::EventSystem& events = engine::EventSystem::Of(eng);
    std::vector<Target> targets;
    for (engine::Node* node : nodes) {
        const engine::Selectable* widget = node->GetComponent<engine::Selectable>();
        if (widget && !widget->IsInteractable()) continue;
        const engine::Rect rect = engine::RectLayout::LocalRect(*node);
        if (rect.width <= 0 || rect.height <= 0) continue;
        const engine::Vector2 centre = engine::RectLayout::TransformPoint(*node, rect.center());
        // Only what a finger could tap now: nothing covers it.
        if (TapReceiver(events.Raycast(centre)) != node) continue;
        targets.push_back({node, centre, widget != nullptr});
    }
    // Reading order: top to bottom, then left to right.
    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) {
        if (std::abs(a.centre.y - b.centre.y) > kSameLine) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    return targets;
}

void KeyFocus::Update() {
    const engine::Input& input = engine::Input::Of(GetEngine());
    // A text field being typed into has the keys; Alt+Enter belongs to the window (full screen).
    const bool typing = engine::EventSystem::Of(GetEngine()).Selected() != nullptr;
    const bool alt = input.GetKey(SDLK_LALT) || input.GetKey(SDLK_RALT);
    if (typing || alt) {
        if (shown_) Revalidate(Targets());
        return;
    }
    const bool shift = input.GetKey(SDLK_LSHIFT) || input.GetKey(SDLK_RSHIFT);
    if (input.GetKeyDown(SDLK_UP)) Navigate(Move::Up);
    else if (input.GetKeyDown(SDLK_DOWN)) Navigate(Move::Down);
    else if (input.GetKeyDown(SDLK_LEFT)) Navigate(Move::Left);
    else if (input.GetKeyDown(SDLK_RIGHT)) Navigate(Move::Right);
    else if (input.GetKeyDown(SDLK_TAB)) Navigate(shift ? Move::Previous : Move::Next);
    else if (input.GetKeyDown(SDLK_RETURN) || input.GetKeyDown(SDLK_KP_ENTER) || input.GetKeyDown(SDLK_SPACE))
        Activate();
    else if (shown_) Revalidate(Targets());
}

void KeyFocus::Navigate(Move move) {
    const std::vector<Target> targets = Targets();
    if (targets.empty()) return;
    if (!shown_) {
        // The first press only shows where the focus is.
        shown_ = true;
        FocusOn(Landing(targets));
        return;
    }
    Revalidate(targets);
    const engine::Node* current = focused_.Get();
    const auto at = std::find_if(targets.begin(), targets.end(), [current](const Target& t) { return t.node == current; });
    if (at == targets.end()) return;

    if (move == Move::Next || move == Move::Previous) {
        const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(targets.size());
        std::ptrdiff_t index = at - targets.begin();
        // On the board Tab leaves the cells for the buttons, and comes back to the cell it left.
        for (std::ptrdiff_t step = 0; step < count; ++step) {
            index = (index + (move == Move::Next ? 1 : count - 1)) % count;
            const Target& next = targets[static_cast<std::size_t>(index)];
            if (at->button || next.button) {
                FocusOn(next);
                return;
            }
        }
        return;
    }
    const engine::Vector2 direction = move == Move::Up     ? engine::Vector2{0, 1}
                                      : move == Move::Down ? engine::Vector2{0, -1}
                                      : move == Move::Left ? engine::Vector2{-1, 0}
                                                           : engine::Vector2{1, 0};
    const Target* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Target& target : targets) {
        if (target.node == current || target.button != at->button) continue;
        const engine::Vector2 d{target.centre.x - at->centre.x, target.centre.y - at->centre.y};
        const float along = d.x * direction.x + d.y * direction.y;
        if (along <= kSameLine) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = &target;
        }
    }
    if (best) FocusOn(*best);
}

void KeyFocus::Activate() {
    if (!shown_) {
        Navigate(Move::Next);  // the first press only shows the ring
        return;
    }
    Revalidate(Targets());
    if (engine::Node* node = focused_.Get()) {
        engine::Node* ring = ring_.Get();
        if (ring) ring->SetActive(false);  // never in the way of the tap
        engine::EventSystem::Of(GetEngine()).InjectTapOnNode(*node);
        if (ring) ring->SetActive(true);
    }
}

void KeyFocus::Revalidate(const std::vector<Target>& targets) {
    const engine::Node* current = focused_.Get();
    for (const Target& target : targets) {
        if (target.node == current) {
            lastCentre_ = target.centre;
            if (!ring_) ShowRing();
            return;
        }
    }
    if (targets.empty()) return;
    // Still there but covered: a new screen came over it, whose first thing in reading order takes the focus.
    if (const engine::Node* covered = focused_.Get(); covered && covered->ActiveInHierarchy()) {
        FocusOn(targets.front());
        return;
    }
    // Gone (a merged brick, a hidden button): the nearest of its kind, or where a new screen starts.
    const Target* best = nullptr;
    for (const Target& target : targets) {
        if (target.button != lastWasButton_) continue;
        if (!best || Distance(target.centre, lastCentre_) < Distance(best->centre, lastCentre_)) best = &target;
    }
    FocusOn(best ? *best : Landing(targets));
}

const KeyFocus::Target& KeyFocus::Landing(const std::vector<Target>& targets) {
    std::vector<const Target*> cells;
    for (const Target& target : targets) {
        if (!target.button) cells.push_back(&target);
    }
    if (cells.empty()) return targets.front();
    engine::Vector2 middle{};
    for (const Target* cell : cells) middle = {middle.x + cell->centre.x, middle.y + cell->centre.y};
    middle = {middle.x / static_cast<float>(cells.size()), middle.y / static_cast<float>(cells.size())};
    return **std::min_element(cells.begin(), cells.end(), [middle](const Target* a, const Target* b) {
        return Distance(a->centre, middle) < Distance(b->centre, middle);
    });
}

void KeyFocus::FocusOn(const Target& target) {
    focused_ = engine::HandleOf(target.node);
    lastCentre_ = target.centre;
    lastWasButton_ = target.button;
    ShowRing();
}

void KeyFocus::ShowRing() {
    engine::Node* node = focused_.Get();
    if (!node || !shown_) return;
    engine::Node* ring = ring_.Get();
    if (!ring) {
        ring = GetEngine().CreateNode(kRingName, node);
        if (!ring) return;
        engine::Image* image = ring->AddComponent<engine::Image>();
        image->SetSprite(engine::Resources::Load<engine::Sprite>(kRingSprite));
        image->SetType(engine::ImageType::Sliced);
        image->SetBorder({40, 40, 40, 40});
        image->SetRaycastTarget(false);
        ring_ = engine::HandleOf(ring);
    } else if (ring->Parent() != node) {
        ring->SetParent(node);
    }
    engine::RectTransform& rect = ring->Transform();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {0.0f, 0.0f};
    rect.sizeDelta = {2 * kRingMargin, 2 * kRingMargin};
    rect.localScale = {1.0f, 1.0f, 1.0f};
    ring->SetAsLastSibling();
    ring->SetActive(true);
}

}  // namespace UI
