// A particle effect simulated without a display: bursts and a steady rate of short-lived points
// that fly off the emitter in world space, fall with gravity and grow, shrink and fade over their
// life. The drawing side reads the live particles (Particles()) and draws them; nothing here
// touches GL.
//
// Emission runs in cycles of `duration` seconds from Play(): each burst fires when the cycle clock
// passes its time (bursts at or after `duration` never fire), and `emissionRate` particles a
// second come between. A looping system starts a new cycle at the end of each one until Stop(); a
// one-shot system stops emitting after one cycle and its particles live out their lifetime.
//
// Colour: each particle's colour goes from `startColor` to `endColor` over its life; with a
// `palette`, each one also takes one of its colours at birth, at random, multiplied in (so
// white start and end colours show the palette as it is, and an end alpha of 0 fades it out).
//
// Motion: gravity pulls at `gravityModifier` times 9.81 m/s²; `drag` (per second) slows a
// particle towards the speed at which the air holds it, as paper falls. Both are integrated
// exactly, so a particle's path does not depend on the frame rate.
//
// Look: a Dot is a soft round point; a Flake is a scrap of paper, a rectangle `flakeAspect` times
// as long as it is wide (its size is its width), that turns in the view and flips over as it
// falls, each at its own random rate.
//
// Shapes: a cone opens around the emitter's up axis (+Y) by `coneAngle` degrees from a disc of
// `radius`; a sphere sends particles every way from a ball of `radius`. The emitter's scale does
// not apply.
//
// The pool holds `maxParticles` and is made once, at the system's first frame or first emission,
// whichever comes first; it never grows (particles beyond it are not emitted) and a later change of
// `maxParticles` is ignored. Systems advance at step 7 of the frame while enabled and active in the
// hierarchy; an inactive system freezes where it stands, and is drawn only while it is on the
// render world's roster (enabled and active, like the advancing).
#pragma once

#include "common/Math.hpp"
#include "common/Random.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace platform
{
class AnimationSystem;

enum class ParticleShape
{
    Cone,
    Sphere,
};

enum class ParticleLook
{
    Dot,
    Flake,
};

struct ParticleBurst
{
    float time = 0; // seconds into the cycle
    int count = 10;
};

struct Particle
{
    Vec3 position; // world space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.1f; // this frame's size and colour, interpolated over the life
    Color color;
    Color tint = Color::White(); // its palette colour, chosen at birth
    float angle = 0;             // radians: its turn in the view, and how far it has flipped
    float flip = 0;
    float spin = 0; // radians per second, for each
    float flipRate = 0;
};

class ParticleSystem final : public Component
{
public:
    bool playOnAwake = true; // plays each time the system becomes enabled and active
    bool looping = false;
    float duration = 1;
    int maxParticles = 100;
    float emissionRate = 0; // particles per second
    std::vector<ParticleBurst> bursts;
    float lifetime = 1;
    Vec2 startSpeed{1, 1}; // a random speed in [x, y]
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25;
    float radius = 0;
    float gravityModifier = 0; // times 9.81 m/s² downwards
    float drag = 0;            // per second
    float startSize = 0.1f;
    float endSize = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::vector<Color> palette;
    ParticleLook look = ParticleLook::Dot;
    float flakeAspect = 2;
    // 0 draws a seed from a process-wide sequence, so that every effect looks a little different
    // and a run still repeats itself.
    uint32_t randomSeed = 0;

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Starts a new emission cycle; while the system is already emitting, nothing changes.
    void Play();
    // Stops emitting; the particles in flight live out their lifetime unless `clear`.
    void Stop(bool clear = false);
    // Removes every live particle; emission carries on.
    void Clear();
    // Emits `count` particles now, whether or not the system is playing.
    void Emit(int count);

    // Emitting: from Play until Stop or, for a one-shot system, the end of its cycle.
    bool IsPlaying() const { return playing_; }
    // Emitting or with particles in flight.
    bool IsAlive() const { return playing_ || alive_ > 0; }
    // The live particles, in no particular order; valid until the next simulation step.
    std::span<const Particle> Particles() const { return {pool_.data(), alive_}; }
    size_t ParticleCount() const { return alive_; }
    size_t Capacity() const { return pool_.size(); }
    // Seconds into the current emission cycle.
    float CycleTime() const { return clock_; }

    // Ages, moves and emits; the animation system calls it once per frame while it is alive.
    void Simulate(float dt);

    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class AnimationSystem;
    friend class RenderWorld;

    void MakePool();
    // Joins the animation pass if it is enabled and has something to do.
    void Wake();
    // Emits `count` particles born `age` seconds ago, from the emitter's pose now.
    void Spawn(int count, float age);
    // The bursts and the steady rate of one stretch of a cycle, [from, to) seconds of cycle
    // time, with `after` seconds of the step still to come behind it.
    void EmitBetween(float from, float to, float after);

    std::vector<Particle> pool_;
    size_t alive_ = 0;
    float clock_ = 0;
    float rateCarry_ = 0; // fraction of a particle owed by the steady rate
    bool playing_ = false;
    bool seeded_ = false;
    bool enabled_ = false; // enabled and active in the hierarchy
    Random random_;
    int systemSlot_ = -1;
    int renderSlot_ = -1; // in the render world's roster
};
} // namespace platform
