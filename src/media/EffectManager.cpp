/*
 * Shows one of two reusable objects for a fixed time and hides it again by timer. Both play
 * methods take the same path: note the request, return if there is nothing to show, cancel the
 * running timer, activate the object and register a new end.
 */
#include "media/EffectManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Layout.h"
#include "util/Timer.h"
#include "util/Tool.h"

#include <string>

std::string_view EffectManager::ColorFor(int colorIndex) {
    const int size = static_cast<int>(m_EffectColor.size());
    // C++ keeps the sign of a remainder, hence the second step: -1 gives -1, plus 11 is 10, the
    // last entry; 12 gives 1.
    return m_EffectColor[static_cast<std::size_t>(((colorIndex % size) + size) % size)];
}

void EffectManager::PlayEffect(engine::Vector3 pos, int colorIndex) {
    const std::string_view color = ColorFor(colorIndex);
    // Kept before the checks below, so Effects() also lists bursts that could not be shown.
    effects_.push_back({pos, colorIndex, color});
    engine::Log::Info("EffectManager PlayEffect " + std::to_string(colorIndex) + " " + std::string(color));
    engine::Node* effect = m_Effect.Get();
    engine::Node* first = effect ? effect->GetChild(0) : nullptr;
    auto* particles = first ? first->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!particles) return;
    particles->SetStartColor(tool::HexcolorTofloat(color));
    // Otherwise the timer of a burst at 0 s would hide one restarted at 0.6 s after only 0.4 s.
    Timer::Cancel(effectTimer_, false);
    effect->SetActive(true);
    if (engine::Node* root = m_EffectRoot.Get()) effect->SetParent(root);
    engine::RectLayout::SetWorldPosition(*effect, {pos.x, pos.y});
    particles->Stop(true);
    particles->Play();
    // A handle, not the raw pointer, since the node may be gone when the timer fires.
    engine::Handle<engine::Node> target(effect);
    effectTimer_ = Timer::Register(
        kEffectSeconds, [target] { if (engine::Node* node = target.Get()) node->SetActive(false); }, {}, false,
        false, TimerOwner(effect));
}

void EffectManager::PlayFireworksDisplay() {
    ++fireworks_;
    engine::Log::Info("EffectManager PlayFireworksDisplay");
    engine::Node* fire = m_FireEffect.Get();
    if (!fire) return;
    Timer::Cancel(fireTimer_, false);
    fire->SetActive(true);
    engine::Handle<engine::Node> target(fire);
    fireTimer_ = Timer::Register(
        kFireworksSeconds, [target] { if (engine::Node* node = target.Get()) node->SetActive(false); }, {}, false,
        false, TimerOwner(fire));
}
