// Headless particle systems: bursts, steady emission, lifetime, gravity, shapes in world space,
// the fixed pool, and the play/stop rules.
#include "AnimationFixture.hpp"

#include "platform/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

namespace animation_test
{
namespace
{
// Steps particle systems through fixed frames without drawing them and compares the live particles
// with values worked out by hand. Apart from the play-on-awake and scene-file cases, a system is
// configured while its object is inactive, woken, started with Play and advanced by Frames or by
// Simulate. The checks then read counts, ages, positions and colours straight from the pool.
// Fields that a test tunes after the helper returns are set before Play, except where a late
// change is the point. Playing and being alive are checked apart, since particles may outlast
// emission or die before the cycle ends.
class Particles : public AnimationTest
{
protected:
    GameObject& emitter = Make("Emitter");

    // A system that does not play on awake, set up by `setup` before its object wakes.
    template <class Setup>
    ParticleSystem& Add(GameObject& o, Setup setup)
    {
        // The object sleeps while the component is added, because playOnAwake is on by default, as
        // the play-on-awake test relies on, and an active object could start the system before
        // `setup` has run.
        o.SetActive(false);
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.playOnAwake = false;
        setup(p);
        // Waking comes last, so the system first sees its fields complete, including the
        // maxParticles its pool is made from.
        o.SetActive(true);
        return p;
    }
    ParticleSystem& System(int burst, float lifetime = 1.0f, int maxParticles = 100)
    {
        // Capturing by reference is enough here, since Add calls the lambda before it returns and
        // does not keep it.
        return Add(emitter,
                   [&](ParticleSystem& p)
                   {
                       p.lifetime = lifetime;
                       p.maxParticles = maxParticles;
                       // A burst of 0 adds no entry, leaving a system that emits only what its
                       // rate or Emit asks for.
                       if (burst > 0)
                           p.bursts.push_back({0.0f, burst});
                   });
    }
};

// Follows one cycle at 0.02 s a frame: 30 particles appear in the first frame, are still there
// after 24 frames (0.48 s), are gone after 27 (0.54 s), and the one-second cycle has ended by
// frame 52 (1.04 s).
TEST_F(Particles, PlayEmitsTheBurstAndParticlesDieAfterTheirLifetime)
{
    ParticleSystem& p = System(30, 0.5f);
    // Idle frames before Play show that waking alone does not release the burst.
    Frames(3);
    EXPECT_EQ(p.ParticleCount(), 0u);
    EXPECT_FALSE(p.IsAlive());
    EXPECT_EQ(engine.Animation().ParticleSystemCount(), 0u) << "an idle system costs the pass nothing";

    p.Play();
    EXPECT_TRUE(p.IsPlaying());
    Frames(1);
    EXPECT_EQ(p.ParticleCount(), 30u);
    // A particle born at the start of a frame is aged by that same frame, so its first visible age
    // is Dt, not 0.
    EXPECT_NEAR(p.Particles()[0].age, Dt, 1e-6f);
    Frames(23); // 0.48 s old
    EXPECT_EQ(p.ParticleCount(), 30u);
    Frames(3);
    EXPECT_EQ(p.ParticleCount(), 0u);
    EXPECT_TRUE(p.IsPlaying()); // the one-second cycle is not over
    Frames(25);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_FALSE(p.IsAlive());
    // The count of active systems is read one frame after the system dies, which gives the
    // animation pass a chance to drop it.
    Frames(1);
    EXPECT_EQ(engine.Animation().ParticleSystemCount(), 0u);

    p.Play(); // a new cycle, a new burst
    Frames(1);
    EXPECT_EQ(p.ParticleCount(), 30u);
    // Clearing and then running a frame returns the system to idle, so the Emit that follows has
    // to bring it back by itself.
    p.Stop(true);
    Frames(1);
    p.Emit(2); // emitting without playing wakes it as well
    Frames(1);
    // Exactly 2 rather than 32 shows that the cleared burst did not come back with the wake-up.
    EXPECT_EQ(p.ParticleCount(), 2u);
    EXPECT_NEAR(p.Particles()[0].age, Dt, 1e-6f);
}

TEST_F(Particles, PlayWhileEmittingChangesNothingAndStopLetsParticlesLiveOut)
{
    ParticleSystem& p = System(10);
    p.Play();
    Frames(1);
    // Playing again mid-cycle must not restart it: a restart would release the burst a second time
    // and give 20 particles.
    p.Play();
    Frames(1);
    EXPECT_EQ(p.ParticleCount(), 10u);

    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive());
    // Twelve frames in all make 0.24 s, well inside the one-second lifetime, so a plain Stop must
    // leave all 10 alive.
    Frames(10);
    EXPECT_EQ(p.ParticleCount(), 10u);
    // With true the particles go at once; the count is read without running another frame.
    p.Stop(true);
    EXPECT_EQ(p.ParticleCount(), 0u);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(Particles, GravityPullsParticlesDownAlongTheExactArc)
{
    // The 5 s lifetime keeps the single particle alive through the 0.5 s flight, so Particles()[0]
    // stays valid.
    ParticleSystem& p = System(1, 5.0f);
    // Equal ends of the speed range take the randomness out, so the launch speed is exactly 2.
    p.startSpeed = Vec2(2, 2);
    p.coneAngle = 0; // straight up
    p.gravityModifier = 1;
    emitter.transform().SetPosition(Vec3(1, 10, 0));
    p.Play();
    Frames(25); // 0.5 s
    const Particle& q = p.Particles()[0];
    // Height is 10 + 1 - 1.22625 = 9.77375. Adding gravity to the velocity before each move would
    // end about 0.049 lower at this step, far outside the tolerance, so the integration has to be
    // exact.
    EXPECT_NEAR(q.position.y, 10 + 2 * 0.5f - 0.5f * 9.81f * 0.25f, 1e-3f);
    EXPECT_NEAR(q.velocity.y, 2 - 9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(q.position.x, 1.0f, 1e-5f);

    // Without gravity the same particle flies straight on.
    ParticleSystem& level = Add(Make("Level"),
                                [](ParticleSystem& s)
                                {
                                    s.bursts.push_back({0, 1});
                                    s.startSpeed = Vec2(2, 2);
                                    s.coneAngle = 0;
                                });
    level.Play();
    Frames(25);
    // With gravityModifier left at its default the particle climbs 2 * 0.5 = 1 from the origin, so
    // gravity must be off unless asked for.
    EXPECT_NEAR(level.Particles()[0].position.y, 1.0f, 1e-4f);
}

// Paper in the air: drag closes the velocity on the speed the air holds it at, and the path is
// the same whatever the steps it is simulated in.
TEST_F(Particles, DragSlowsParticlesTowardsTheAirsSpeedAlongTheSamePathAtAnyStep)
{
    // Builds two systems that differ only in name, so any difference in their paths can come only
    // from the step size.
    auto make = [&](const char* name)
    {
        return &Add(Make(name),
                    [](ParticleSystem& s)
                    {
                        s.bursts.push_back({0, 1});
                        // The particles are followed for up to 5 s, so they need a lifetime longer
                        // than that.
                        s.lifetime = 10;
                        s.startSpeed = Vec2(5, 5);
                        s.coneAngle = 0;
                        s.gravityModifier = 1;
                        s.drag = 2;
                    });
    };
    ParticleSystem* fine = make("Fine");
    ParticleSystem* coarse = make("Coarse");
    fine->Play();
    coarse->Play();
    // Both loops cover one second, as 100 steps of 0.01 and 4 of 0.25. Simulate is called
    // directly, so no engine frame adds time of its own.
    for (int i = 0; i < 100; ++i)
        fine->Simulate(0.01f);
    for (int i = 0; i < 4; ++i)
        coarse->Simulate(0.25f);
    // Closed form for drag 2: the speed tends to -9.81 / 2 = -4.905, and the gap to it shrinks by
    // exp(-drag * t). After one second that gives a velocity of about -3.564 and a height of about
    // -0.623.
    const float terminal = -9.81f / 2;
    const float v = terminal + (5 - terminal) * std::exp(-2.0f);
    const float y = terminal * 1 + (5 - terminal) * (1 - std::exp(-2.0f)) / 2;
    for (const ParticleSystem* s : {fine, coarse})
    {
        EXPECT_NEAR(s->Particles()[0].velocity.y, v, 1e-3f);
        EXPECT_NEAR(s->Particles()[0].position.y, y, 1e-3f);
    }
    // Four more seconds shrink the gap to 9.905 * exp(-10), about 0.0005, so the speed has
    // practically settled.
    for (int i = 0; i < 4; ++i)
        fine->Simulate(1.0f);
    EXPECT_NEAR(fine->Particles()[0].velocity.y, terminal, 0.01f)
        << "it falls no faster than the air lets it";
}

TEST_F(Particles, APaletteGivesEachParticleOneOfItsColoursUnderTheColourOfItsLife)
{
    const std::vector<Color> palette = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0.5f, 0.5f, 1, 1)};
    ParticleSystem& p = Add(emitter,
                            [&](ParticleSystem& s)
                            {
                                s.bursts.push_back({0, 300});
                                // The pool must hold the whole burst, or the counts per colour
                                // below would be taken from fewer than 300.
                                s.maxParticles = 300;
                                s.lifetime = 1;
                                s.palette = palette;
                                // The life colour stays white and only its alpha fades, so the
                                // product with the tint keeps the tint's red, green and blue.
                                s.endColor = Color(1, 1, 1, 0);
                            });
    p.Play();
    Frames(25); // half the life: alpha 0.5
    std::vector<int> seen(palette.size());
    for (const Particle& q : p.Particles())
    {
        auto it = std::find(palette.begin(), palette.end(), q.tint);
        // This has to stop the test on a miss, because the next line turns the iterator into an
        // index and end() would point past `seen`.
        ASSERT_NE(it, palette.end());
        ++seen[size_t(it - palette.begin())];
        ASSERT_EQ(Vec3(q.color.r, q.color.g, q.color.b), Vec3(q.tint.r, q.tint.g, q.tint.b));
        ASSERT_NEAR(q.color.a, 0.5f, 1e-4f);
    }
    // An even choice gives about 100 of 300 for each colour, with a spread of roughly 8, so a
    // floor of 60 leaves wide room for chance.
    for (int n : seen)
        EXPECT_GT(n, 60) << "each colour about a third of the time";
}

TEST_F(Particles, ParticlesLiveInWorldSpaceAndLeaveAlongTheShape)
{
    ParticleSystem& cone = System(50);
    cone.startSpeed = Vec2(1, 3);
    // The angle is measured from the axis to the side of the cone, which is why the dot product
    // below is compared with cos(20 degrees), about 0.94.
    cone.coneAngle = 20;
    emitter.transform().SetRotation(Quat::Euler(0, 0, -90)); // the cone's up axis now points along +X
    cone.Play();
    Frames(1);
    // The move happens after birth. Particles kept relative to the emitter would jump to a height
    // near 100 and fail the check for y below 1.
    emitter.transform().SetPosition(Vec3(0, 100, 0)); // moving the emitter leaves them behind
    Frames(1);
    // Also keeps the loop below from passing on an empty pool.
    ASSERT_EQ(cone.ParticleCount(), 50u);
    for (const Particle& q : cone.Particles())
    {
        const float speed = q.velocity.Length();
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
        EXPECT_GE(Dot(q.velocity / speed, Vec3::Right()), std::cos(20 * Deg2Rad) - 1e-4f);
        EXPECT_LT(q.position.y, 1.0f);
    }

    GameObject& ball = Make("Ball");
    ball.transform().SetPosition(Vec3(0, 5, 0));
    ParticleSystem& sphere = Add(ball,
                                 [](ParticleSystem& s)
                                 {
                                     s.shape = ParticleShape::Sphere;
                                     s.radius = 2;
                                     // At zero speed the particles stay where they were born, so
                                     // their positions show the spawn volume itself.
                                     s.startSpeed = Vec2(0, 0);
                                     s.bursts.push_back({0, 200});
                                     s.maxParticles = 200;
                                 });
    sphere.Play();
    Frames(1);
    Vec3 mean;
    for (const Particle& q : sphere.Particles())
    {
        EXPECT_LE(Distance(q.position, Vec3(0, 5, 0)), 2.0f + 1e-4f);
        // Averages the offsets from the centre; the fixed divisor relies on all 200 particles
        // having been emitted.
        mean += (q.position - Vec3(0, 5, 0)) / 200.0f;
    }
    // Evenly filling only half of this ball would put the mean 0.75 from the centre (3/8 of the
    // radius), so 0.4 tells a full ball from a lopsided one.
    EXPECT_LT(mean.Length(), 0.4f); // spread every way, not to one side
}

TEST_F(Particles, ThePoolIsSizedOnceAndNeverGrows)
{
    // The burst of 25 is more than the 10 places allow; the surplus is dropped rather than queued
    // or given room.
    ParticleSystem& p = System(25, 10.0f, 10);
    p.looping = true;
    // At 1000 a second each frame asks for about 20 more, so the full pool is under constant
    // pressure.
    p.emissionRate = 1000;
    p.Play();
    Frames(1);
    // Kept to compare later: an unchanged address shows that the storage was not reallocated,
    // which a count alone could not.
    const Particle* data = p.Particles().data();
    EXPECT_EQ(p.ParticleCount(), 10u);
    EXPECT_EQ(p.Capacity(), 10u);
    p.maxParticles = 500; // too late: the pool is made
    // Two seconds pass within a 10 s lifetime, so no place is freed and the count must stay
    // exactly 10.
    Frames(100);
    EXPECT_EQ(p.ParticleCount(), 10u);
    EXPECT_EQ(p.Capacity(), 10u);
    EXPECT_EQ(p.Particles().data(), data);
}

TEST_F(Particles, LoopingCyclesRepeatBurstsAndTheRateSpreadsParticles)
{
    // Particles outlive the whole test, so the count is the sum of all bursts so far.
    ParticleSystem& p = System(5, 10.0f);
    p.looping = true;
    p.duration = 0.5f;
    p.Play();
    // Frame 51 goes one step past 1.0 s, so the third burst has been reached without depending on
    // rounding at the boundary: 3 * 5 = 15.
    Frames(51); // bursts at 0, 0.5 and 1.0
    EXPECT_EQ(p.ParticleCount(), 15u);
    EXPECT_TRUE(p.IsPlaying());

    ParticleSystem& rate = Add(Make("Rate"),
                               [](ParticleSystem& s)
                               {
                                   s.lifetime = 10;
                                   s.emissionRate = 50;
                               });
    rate.Play();
    Frames(50);
    // One particle either way is allowed for where the first and last births fall against the
    // frame edges.
    EXPECT_NEAR(static_cast<float>(rate.ParticleCount()), 50.0f, 1.0f);
    // Born through the second, so their ages spread from 0 to 1 s.
    float youngest = 10, oldest = 0;
    for (const Particle& q : rate.Particles())
    {
        youngest = std::min(youngest, q.age);
        oldest = std::max(oldest, q.age);
    }
    // Births are 0.02 s apart at this rate, so the youngest should be no older than about one
    // interval. Emitting everything at once would fail here or on the oldest age.
    EXPECT_LT(youngest, 0.03f);
    EXPECT_GT(oldest, 0.97f);
}

TEST_F(Particles, SizeAndColourFollowTheLife)
{
    ParticleSystem& p = System(1, 1.0f);
    p.startSize = 1;
    p.endSize = 0;
    p.startColor = Color(1, 0, 0, 1);
    p.endColor = Color(0, 0, 1, 0);
    p.Play();
    // Half of the one-second life, so size and every colour channel should sit midway between
    // start and end.
    Frames(25);
    const Particle& q = p.Particles()[0];
    EXPECT_NEAR(q.size, 0.5f, 1e-4f);
    EXPECT_NEAR(q.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-4f);
}

TEST_F(Particles, PlayOnAwakeStartsWhenTheObjectIsActivatedAndInactiveSystemsFreeze)
{
    emitter.SetActive(false);
    // Added by hand instead of through Add, which would switch playOnAwake off.
    ParticleSystem& p = emitter.AddComponent<ParticleSystem>();
    p.bursts.push_back({0, 4});
    Frames(2);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(engine.Animation().ParticleSystemCount(), 0u);

    emitter.SetActive(true);
    // Checked before any frame runs: activation itself starts the system.
    EXPECT_TRUE(p.IsPlaying());
    Frames(1);
    EXPECT_EQ(p.ParticleCount(), 4u);
    // The age is read after deactivation, and five frames would add 0.1 s to it if inactive
    // systems were still simulated. The particles are kept, not cleared.
    emitter.SetActive(false);
    const float age = p.Particles()[0].age;
    Frames(5);
    EXPECT_FLOAT_EQ(p.Particles()[0].age, age);
}

TEST_F(Particles, LoadFromASceneFile)
{
    // Scenes are loaded by name from the list in this file, so it has to be there before the load.
    files["build.json"] = R"({"scenes": ["scenes/Main.json"]})";
    files["scenes/Main.json"] = R"({"objects": [{"name": "Confetti", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "looping": true, "duration": 2, "maxParticles": 60, "emissionRate": 5,
        "bursts": [{"time": 0, "count": 40}, {"time": 0.5, "count": 10}], "lifetime": 1.5,
        "startSpeed": [2, 4], "shape": "Sphere", "coneAngle": 30, "radius": 0.5, "gravityModifier": 0.3,
        "startSize": 0.2, "endSize": 0.05, "startColor": "#ff0000", "endColor": [0, 0, 1, 0], "randomSeed": 7,
        "drag": 1.5, "palette": ["#ff0000", "#00ff00"], "look": "Flake", "flakeAspect": 3}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("Main")) << log.Entries().back().text;
    ParticleSystem* p = scene().Find("Confetti")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(p);
    Frames(1);
    EXPECT_FALSE(p->IsPlaying());
    // The pool takes its size from the file even though the system has not played.
    EXPECT_EQ(p->Capacity(), 60u);
    EXPECT_EQ(p->bursts.size(), 2u);
    EXPECT_EQ(p->shape, ParticleShape::Sphere);
    EXPECT_EQ(p->startSpeed, Vec2(2, 4));
    // A hex colour without alpha digits is opaque; endColor in the same file uses the array form.
    EXPECT_EQ(p->startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(p->randomSeed, 7u);
    EXPECT_EQ(p->drag, 1.5f);
    EXPECT_EQ(p->palette, (std::vector<Color>{Color(1, 0, 0, 1), Color(0, 1, 0, 1)}));
    EXPECT_EQ(p->look, ParticleLook::Flake);
    EXPECT_EQ(p->flakeAspect, 3.0f);

    // The same path gets new text and is loaded again, so the load must read the file afresh
    // instead of reusing the scene it parsed before.
    files["scenes/Main.json"] =
        R"({"objects": [{"name": "Bad", "components": [{"type": "ParticleSystem", "startSpeed": [4, 2]}]}]})";
    EXPECT_FALSE(engine.LoadSceneNow("Main"));
    EXPECT_TRUE(log.Contains("startSpeed is a range [min, max]; max is below min"));
}
} // namespace
} // namespace animation_test
