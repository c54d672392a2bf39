/*
 * Simulates short-lived quads and draws them. Play rewinds the cycle and runs a zero-length step;
 * from then on Update passes each frame's time to Simulate, which ages and moves the living
 * particles before it emits new ones, so a newborn first moves in the next step. The steady rate,
 * the bursts and direct Emit calls all end in EmitOne, which holds the particle limit. Render
 * changes no particle: it works out size and alpha from age over lifetime.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

void ParticleSystem::OnEnable() {
    UiSystem::Of(GetEngine());
    // The flag is never reset here, so enabling the component again does not restart the effect.
    if (settings_.playOnAwake && !autoPlayed_) {
        autoPlayed_ = true;
        Play();
    }
}

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    nextBurst_ = 0;
    // Simulate walks the bursts forward with nextBurst_ and stops at the first one not yet due, so
    // they must be in time order.
    std::sort(settings_.bursts.begin(), settings_.bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    particles_.reserve(static_cast<std::size_t>(std::max(settings_.maxParticles, 0)));
    // Bursts at time 0 fire now, so a burst played this frame shows this frame.
    Simulate(0.0f);
}

// Without clear, living particles still run out their lifetimes, since Simulate ages them whether
// or not playing_ is set.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

float ParticleSystem::Pick(RandomRange range) {
    // A constant range draws no random number, so it leaves the engine's sequence where it was.
    if (range.min == range.max) return range.min;
    return range.min + (range.max - range.min) * GetEngine().GetRandom().Value();
}

void ParticleSystem::EmitOne() {
    // At the limit the particle is dropped, not queued for later.
    if (static_cast<int>(particles_.size()) >= settings_.maxParticles) return;
    Random& random = GetEngine().GetRandom();
    Particle p;
    // Kept above zero because Render divides by it.
    p.lifetime = std::max(Pick(settings_.startLifetime), 0.001f);
    p.size = Pick(settings_.startSize);
    p.color = settings_.randomStartColor ? Color::Lerp(settings_.startColor, settings_.startColor2, random.Value())
                                         : settings_.startColor;
    const float speed = Pick(settings_.startSpeed);
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    if (settings_.shape == ParticleShape::Circle) {
        const float theta = random.Value() * 2.0f * std::numbers::pi_v<float>;
        const Vector2 direction{std::cos(theta), std::sin(theta)};
        // The square root spreads particles evenly over the area: a draw of 0.25 lands at half the
        // radius, which encloses a quarter of the circle.
        p.position = direction * (settings_.radius * std::sqrt(random.Value()));
        p.velocity = direction * speed;
    } else {
        const float spread = (random.Value() * 2.0f - 1.0f) * settings_.angle * kDegrees;
        p.position = {(random.Value() * 2.0f - 1.0f) * settings_.radius, 0.0f};
        p.velocity = Vector2{std::sin(spread), std::cos(spread)} * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(GetEngine().DeltaTime()); }

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN becomes zero too, not only negative steps.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    // Age and move what is alive (swap-remove the dead: order carries no meaning).
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The last particle now sits at i and has not been aged yet, so i stays put.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= settings_.gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (playing_) {
        if (settings_.rateOverTime > 0.0f) {
            emitCarry_ += settings_.rateOverTime * seconds;
            const int count = static_cast<int>(emitCarry_);
            // The fraction is kept for the next step: 50 per second over 0.03 s gives 1.5, so one
            // is emitted now and 0.5 carried.
            emitCarry_ -= static_cast<float>(count);
            Emit(count);
        }
        time_ += seconds;
        const float duration = std::max(settings_.duration, 0.001f);
        // One pass per cycle touched by the step. With a duration of 1, a time_ of 1.2 fires the
        // bursts up to 1, wraps to 0.2, then fires those up to 0.2.
        for (;;) {
            const float cycleEnd = std::min(time_, duration);
            while (nextBurst_ < settings_.bursts.size() && settings_.bursts[nextBurst_].time <= cycleEnd) {
                Emit(settings_.bursts[nextBurst_].count);
                ++nextBurst_;
            }
            if (time_ < duration) break;
            if (!settings_.looping) {
                playing_ = false;
                break;
            }
            time_ -= duration;
            nextBurst_ = 0;
            // Landing exactly on the cycle's end leaves the new cycle's bursts at time 0 to the
            // next step.
            if (time_ <= 0.0f) break;
        }
    }
    if (IsAlive()) GetEngine().KeepAnimating();
}

void ParticleSystem::Render(RenderContext& context) {
    const Texture* texture = sprite_ && sprite_->texture ? sprite_->texture.get() : nullptr;
    Rect uv{0, 0, 1, 1};
    if (texture && texture->Width() > 0 && texture->Height() > 0) {
        const auto w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
        // Sprite rectangle in pixels to fractions of the texture.
        uv = {sprite_->rect.x / w, sprite_->rect.y / h, sprite_->rect.width / w, sprite_->rect.height / h};
    }
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size =
            p.size * (settings_.sizeOverLifetimeStart + (settings_.sizeOverLifetimeEnd - settings_.sizeOverLifetimeStart) * t);
        if (size <= 0.0f) continue;
        Color color = p.color;
        color.a *= settings_.alphaOverLifetimeStart + (settings_.alphaOverLifetimeEnd - settings_.alphaOverLifetimeStart) * t;
        const Rect quad{p.position.x - size / 2, p.position.y - size / 2, size, size};
        if (texture) context.DrawTexture(*texture, quad, uv, color);
        else context.FillRect(quad, color);
    }
}

}  // namespace engine
