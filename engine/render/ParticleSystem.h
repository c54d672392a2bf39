#pragma once
// A particle system on a node, drawn as textured quads in the node's local space (the particles move with the
// node). Particles start on the emission shape with a random lifetime, speed and size between two values, in
// the start colour; they fall by gravity, scale by the size-over-life line and fade by the alpha-over-life
// line. Time is game time (a time scale of 0 freezes them); randomness comes from the engine's generator.
// The renderer sorts it by its own sorting layer and order among the canvases of the pass it lies in.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderContext;

// A value picked uniformly between min and max for every particle (min = max for a constant).
struct RandomRange {
    float min = 0.0f;
    float max = 0.0f;
    friend bool operator==(RandomRange, RandomRange) = default;
};

enum class ParticleShape : int {
    Cone = 0,    // from a base line of width 2 × radius, upwards (local +y), spread by ± angle degrees
    Circle = 1,  // from inside a circle of radius, outwards
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
};

struct ParticleSettings {
    float duration = 1.0f;        // seconds of one cycle
    bool looping = false;
    bool playOnAwake = true;
    int maxParticles = 500;
    RandomRange startLifetime{1.0f, 1.0f};
    RandomRange startSpeed{300.0f, 300.0f};  // design units per second
    RandomRange startSize{30.0f, 30.0f};     // design units
    Color startColor = Color::White();
    bool randomStartColor = false;           // pick between startColor and startColor2
    Color startColor2 = Color::White();
    float gravity = 0.0f;                    // design units per second², pulling towards local −y
    float rateOverTime = 0.0f;               // particles per second while playing
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25.0f;
    float radius = 0.0f;
    float sizeOverLifetimeStart = 1.0f;      // size multiplier at birth and at death, linear between
    float sizeOverLifetimeEnd = 1.0f;
    float alphaOverLifetimeStart = 1.0f;     // alpha multiplier at birth and at death, linear between
    float alphaOverLifetimeEnd = 1.0f;
};

struct Particle {
    Vector2 position;
    Vector2 velocity;
    Color color;
    float size = 0.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Component {
public:
    ParticleSystem() = default;

    const ParticleSettings& Settings() const { return settings_; }
    ParticleSettings& MutableSettings() { return settings_; }
    void SetSettings(ParticleSettings settings) { settings_ = std::move(settings); }
    Color StartColor() const { return settings_.startColor; }
    void SetStartColor(Color color) { settings_.startColor = color; }

    // The picture of every particle; a plain square without one.
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

    // The renderer's sorting (what the game's particle layers set).
    const std::string& SortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Starts a cycle from its beginning (bursts fire again); particles alive stay.
    void Play();
    // Stops emitting; with clear, the living particles go too.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing or with particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    std::size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }

    // Moves the simulation by `seconds` (what Update does with the frame's game time).
    void Simulate(float seconds);
    // Draws the particles (the renderer calls it).
    void Render(RenderContext& context);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void EmitOne();
    float Pick(RandomRange range);

    ParticleSettings settings_;
    std::shared_ptr<const Sprite> sprite_;
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    std::size_t nextBurst_ = 0;
    bool playing_ = false;
    bool autoPlayed_ = false;
};

}  // namespace engine
