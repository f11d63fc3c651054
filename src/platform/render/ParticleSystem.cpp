#include "platform/render/ParticleSystem.hpp"

#include "platform/animation/AnimationSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
constexpr float Gravity = 9.81f;

// Moves a particle `dt` seconds under constant gravity `g` and linear drag `k`: the velocity
// closes on g / k exponentially, without drag it is the parabola.
void Fly(Vec3& position, Vec3& velocity, Vec3 g, float k, float dt)
{
    if (k <= 0)
    {
        position += velocity * dt + g * (0.5f * dt * dt);
        velocity += g * dt;
        return;
    }
    const Vec3 terminal = g / k;
    const float decay = std::exp(-k * dt);
    position += terminal * dt + (velocity - terminal) * ((1 - decay) / k);
    velocity = terminal + (velocity - terminal) * decay;
}

uint32_t NextSeed()
{
    static uint32_t sequence = 0;
    return ++sequence * 2654435761u;
}
} // namespace

ParticleSystem::~ParticleSystem()
{
    if (systemSlot_ >= 0)
        GetEngine().Animation().Remove(*this);
    if (renderSlot_ >= 0)
        GetEngine().Rendering().Leave(*this);
}

// The pool is made at the start of the first frame rather than at creation, so that a system
// built in code gets the maxParticles its builder sets after AddComponent.
void ParticleSystem::onStarted()
{
    MakePool();
}

void ParticleSystem::onEnabled()
{
    enabled_ = true;
    GetEngine().Rendering().Join(*this);
    if (playOnAwake)
        Play();
    Wake();
}

void ParticleSystem::onDisabled()
{
    enabled_ = false;
    GetEngine().Animation().Remove(*this);
    GetEngine().Rendering().Leave(*this);
}

// Only systems with something to do take part in the animation pass: a big park has thousands
// of dust and splash effects, nearly all of them idle at any time.
void ParticleSystem::Wake()
{
    if (enabled_ && IsAlive())
        GetEngine().Animation().Add(*this);
}

void ParticleSystem::MakePool()
{
    if (!seeded_)
    {
        random_.Seed(randomSeed ? randomSeed : NextSeed());
        seeded_ = true;
    }
    if (pool_.empty())
        pool_.resize(static_cast<size_t>(std::max(maxParticles, 0)));
}

void ParticleSystem::Play()
{
    if (playing_)
        return;
    playing_ = true;
    clock_ = 0;
    rateCarry_ = 0;
    Wake();
}

void ParticleSystem::Stop(bool clear)
{
    playing_ = false;
    if (clear)
        alive_ = 0;
}

void ParticleSystem::Clear()
{
    alive_ = 0;
}

void ParticleSystem::Emit(int count)
{
    Spawn(count, 0.0f);
    Wake();
}

namespace
{
void Shade(Particle& p, const ParticleSystem& s)
{
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    p.size = Lerp(s.startSize, s.endSize, t);
    p.color = Lerp(s.startColor, s.endColor, t) * p.tint;
}
} // namespace

// The update is two passes over the pool: the particles in flight first, then this step's
// emission, so a particle born during the step is aged only by the part of the step after its
// birth.
void ParticleSystem::Simulate(float dt)
{
    if (!(dt > 0))
        return;
    if (!IsAlive())
    {
        GetEngine().Animation().Remove(*this); // until it plays or emits again
        return;
    }
    const Vec3 g(0, -Gravity * gravityModifier, 0);

    // 1. Age and move; the dead leave by taking the last live particle's place.
    for (size_t i = 0; i < alive_;)
    {
        Particle& p = pool_[i];
        p.age += dt;
        if (p.age >= p.lifetime)
        {
            p = pool_[--alive_];
            continue;
        }
        Fly(p.position, p.velocity, g, drag, dt);
        p.angle += p.spin * dt;
        p.flip += p.flipRate * dt;
        Shade(p, *this);
        ++i;
    }

    // 2. Emission, one cycle stretch at a time.
    const float cycle = std::max(duration, 1e-3f);
    float left = dt;
    while (playing_ && left > 0)
    {
        const float from = clock_;
        const bool ends = left >= cycle - from;
        const float to = ends ? cycle : from + left;
        left = ends ? left - (cycle - from) : 0.0f;
        EmitBetween(from, to, left);
        clock_ = to;
        if (ends)
        {
            if (looping)
                clock_ = 0;
            else
                playing_ = false;
        }
    }
}

void ParticleSystem::EmitBetween(float from, float to, float after)
{
    // A particle born at cycle time t has lived (to - t) + after seconds by the end of the step.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to)
            Spawn(b.count, (to - b.time) + after);
    if (emissionRate > 0)
    {
        rateCarry_ += emissionRate * (to - from);
        const int n = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(n);
        for (int k = 0; k < n; ++k)
        {
            float born = from + (to - from) * static_cast<float>(k + 1) / static_cast<float>(n);
            Spawn(1, (to - born) + after);
        }
    }
}

void ParticleSystem::Spawn(int count, float age)
{
    if (count <= 0 || age >= lifetime)
        return;
    MakePool();
    const Transform& t = transform();
    const Vec3 origin = t.Position();
    const Quat rotation = t.Rotation();
    const Vec3 g(0, -Gravity * gravityModifier, 0);
    const float cosMax = std::cos(Clamp(coneAngle, 0.0f, 180.0f) * Deg2Rad);
    for (int i = 0; i < count && alive_ < pool_.size(); ++i)
    {
        Vec3 dir;
        Vec3 offset;
        if (shape == ParticleShape::Cone)
        {
            float c = random_.Range(cosMax, 1.0f);
            float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
            float phi = random_.Range(0.0f, 2 * Pi);
            dir = Vec3(s * std::cos(phi), c, s * std::sin(phi));
            float r = radius * std::sqrt(random_.Value());
            float psi = random_.Range(0.0f, 2 * Pi);
            offset = Vec3(r * std::cos(psi), 0, r * std::sin(psi));
        }
        else
        {
            float z = random_.Range(-1.0f, 1.0f);
            float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            float phi = random_.Range(0.0f, 2 * Pi);
            dir = Vec3(s * std::cos(phi), z, s * std::sin(phi));
            offset = dir * (radius * std::cbrt(random_.Value()));
        }
        const Vec3 v0 = rotation * dir * random_.Range(startSpeed.x, startSpeed.y);
        Particle& p = pool_[alive_++];
        p.lifetime = lifetime;
        p.age = age;
        p.position = origin + rotation * offset;
        p.velocity = v0;
        Fly(p.position, p.velocity, g, drag, age);
        p.tint = palette.empty() ? Color::White() : palette[size_t(random_.Range(0, int(palette.size())))];
        if (look == ParticleLook::Flake)
        {
            p.spin = random_.Range(-6.0f, 6.0f);
            p.flipRate = random_.Range(4.0f, 12.0f);
            p.angle = random_.Range(0.0f, 2 * Pi) + p.spin * age;
            p.flip = random_.Range(0.0f, 2 * Pi) + p.flipRate * age;
        }
        Shade(p, *this);
    }
}
} // namespace platform
