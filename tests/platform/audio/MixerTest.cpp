/*
 * Checks the mixer alone, with no engine or device, by mixing blocks into a buffer and reading
 * samples or gains back. The sounds are constant levels, so an output sample directly shows the
 * product of level, voice volume and group volume. Time passes only as frames are mixed, at 8000 a
 * second, so each sound has to be long enough for all the blocks its test mixes.
 */
#include "platform/audio/Mixer.hpp"
#include "platform/audio/Sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform;

namespace
{
constexpr int Rate = 8000;

// A steady level, so what comes out is the gain alone.
Sound Flat(float level = 0.5f, double seconds = 1.0)
{
    Sound s;
    s.sampleRate = Rate;
    // One value per frame: 0.01 s gives 80 of them.
    s.samples.assign(size_t(seconds * Rate), level);
    return s;
}

VoiceParams At(float volume, AudioGroup group = AudioGroup::Effects)
{
    VoiceParams p;
    p.volume = volume;
    p.group = group;
    return p;
}

// The left channel's last sample of a block, once the start ramps are over.
float Settled(Mixer& m, int frames = 400)
{
    std::vector<float> out(size_t(2 * frames));
    // The first pass only lets the ramps finish; the second overwrites it. Together they move the
    // mixer on by 800 frames, or 0.1 s, with the default count.
    m.Mix(out.data(), frames);
    m.Mix(out.data(), frames);
    // With 400 frames this is index 798, the left half of the last pair.
    return out[size_t(2 * frames - 2)];
}
} // namespace

TEST(Mixer, OverTheLimitTheQuietestGivesWayAndAQuieterNewcomerIsRefused)
{
    const Sound s = Flat();
    Mixer m(Rate, 4);
    std::vector<VoiceId> ids;
    for (float v : {0.5f, 0.2f, 0.8f, 0.6f})
        ids.push_back(m.Play(s, At(v)));
    const VoiceId louder = m.Play(s, At(0.7f));
    ASSERT_TRUE(louder);
    EXPECT_FALSE(m.IsPlaying(ids[1])) << "the 0.2 voice is the quietest";
    EXPECT_TRUE(m.IsPlaying(ids[0]) && m.IsPlaying(ids[2]) && m.IsPlaying(ids[3]));
    // The voices left are 0.5, 0.8, 0.6 and 0.7, so 0.1 has nobody quieter to replace.
    EXPECT_FALSE(m.Play(s, At(0.1f))) << "quieter than every playing voice";
    // The stolen voice fades out in a spare slot, then frees it.
    Settled(m);
    EXPECT_EQ(m.ActiveVoices(), 4);
}

TEST(Mixer, ASoundKindWithItsOwnLimitGivesWayAmongItself)
{
    const Sound s = Flat();
    Mixer m(Rate, 32);
    VoiceParams bounce = At(0.3f);
    bounce.tag = 7;
    bounce.tagLimit = 2;
    const VoiceId quiet = m.Play(s, bounce);
    bounce.volume = 0.6f;
    const VoiceId loud = m.Play(s, bounce);
    const VoiceId other = m.Play(s, At(0.1f));
    bounce.volume = 0.5f;
    // The tag already has its two voices, so the 0.3 one gives way to 0.5. The untagged voice at
    // 0.1 is quieter still but stays, and the mixer's own limit of 32 is far off.
    EXPECT_TRUE(m.Play(s, bounce));
    EXPECT_FALSE(m.IsPlaying(quiet));
    EXPECT_TRUE(m.IsPlaying(loud));
    EXPECT_TRUE(m.IsPlaying(other)) << "a voice of another kind is not the tag's to steal";
}

TEST(Mixer, GroupsHaveTheirOwnVolumeAndASwitchThatSilencesTheNextBlock)
{
    const Sound s = Flat(0.5f);
    Mixer m(Rate);
    m.Play(s, At(1.0f, AudioGroup::Music));
    m.SetGroupVolume(AudioGroup::Music, 0.5f);
    // Level 0.5 times voice volume 1 times group volume 0.5.
    EXPECT_NEAR(Settled(m), 0.25f, 1e-3f);
    m.SetGroupVolume(AudioGroup::Effects, 0.0f);
    EXPECT_NEAR(Settled(m), 0.25f, 1e-3f) << "another group's volume leaves it alone";

    m.SetGroupEnabled(AudioGroup::Music, false);
    std::vector<float> out(800);
    m.Mix(out.data(), 400);
    EXPECT_NEAR(out[798], 0.0f, 1e-6f) << "off by the end of the first block";
    m.Mix(out.data(), 400);
    // The block before still holds the ramp down, so only this second one can be expected to be
    // zero throughout.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    m.SetGroupEnabled(AudioGroup::Music, true);
    EXPECT_NEAR(Settled(m), 0.25f, 1e-3f) << "and back where it was, still playing";
}

TEST(Mixer, ADuckLowersAGroupForAWhile)
{
    const Sound s = Flat(0.5f, 2.0);
    Mixer m(Rate);
    m.Play(s, At(1.0f, AudioGroup::Music));
    m.Duck(AudioGroup::Music, 0.2f, 0.5f);
    // 0.1 s into a duck of 0.5 s: level 0.5 times 0.2.
    EXPECT_NEAR(Settled(m), 0.1f, 1e-3f);
    std::vector<float> out(2 * Rate);
    // Half a second more brings the total to 0.6 s, past the end of the duck. The sound lasts 2 s,
    // so it is still there to return to full level.
    m.Mix(out.data(), Rate / 2);
    EXPECT_NEAR(Settled(m), 0.5f, 1e-3f);
}

TEST(Mixer, DistanceFallsOffFromTheListenerAndEndsAtTheMaximum)
{
    struct Case
    {
        // Up to the reference distance of 5 the gain is full, then it is 5 / distance: 5 / 20 =
        // 0.25. At 61, past the maximum of 60, it is zero.
        float distance, gain;
    } cases[] = {{0, 1}, {5, 1}, {10, 0.5f}, {20, 0.25f}, {61, 0}};
    const Sound s = Flat();
    for (const Case& c : cases)
    {
        Mixer m(Rate);
        // A listener away from the origin shows that the distance is taken from it and not from
        // the world's centre.
        m.SetListener(Vec3(1, 2, 3), Vec3::Right());
        VoiceParams p = At(1);
        p.spatial = true;
        p.refDistance = 5;
        p.maxDistance = 60;
        p.position = Vec3(1, 2, 3 + c.distance); // straight ahead: no pan
        EXPECT_NEAR(m.AudibleGain(m.Play(s, p)), c.gain, 1e-4f) << c.distance;
    }
}

TEST(Mixer, StartsAndStopsRampInsteadOfStepping)
{
    const Sound s = Flat(0.8f, 2.0);
    Mixer m(Rate);
    const VoiceId id = m.Play(s, At(1));
    std::vector<float> out(2 * 800);
    // The last sample is carried from block to block, so a jump at a block's edge counts, as does
    // the one from silence at the start.
    float largest = 0, last = 0;
    for (int block = 0; block < 4; ++block)
    {
        if (block == 2)
            m.Stop(id);
        m.Mix(out.data(), 800);
        for (int i = 0; i < 800; ++i)
        {
            largest = std::max(largest, std::abs(out[size_t(2 * i)] - last));
            last = out[size_t(2 * i)];
        }
    }
    // Without a ramp the start or the stop would be a single step of 0.8.
    EXPECT_LT(largest, 0.05f);
    EXPECT_EQ(last, 0.0f);
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST(Mixer, ManyLoudVoicesBendBelowFullScale)
{
    const Sound s = Flat(0.9f);
    Mixer m(Rate);
    for (int i = 0; i < 32; ++i)
        m.Play(s, At(1));
    // Added up plainly, 32 voices at 0.9 would reach 28.8.
    EXPECT_GT(Settled(m), 0.9f);
    EXPECT_LT(Settled(m), 1.0f);
}

TEST(Mixer, AStaleIdReadsAsStoppedAndChangesNothing)
{
    const Sound s = Flat(0.5f, 0.01);
    Mixer m(Rate);
    const VoiceId old = m.Play(s, At(1));
    // The sound is 80 frames long and this mixes 800, so the old voice has ended before the fresh
    // one starts and may take over its slot.
    Settled(m);
    const VoiceId fresh = m.Play(s, At(0.5f));
    EXPECT_FALSE(m.IsPlaying(old));
    m.SetVolume(old, 0);
    m.Stop(old);
    EXPECT_TRUE(m.IsPlaying(fresh));
    // Had the old id reached the fresh voice, its gain would now be 0 and not 0.5.
    EXPECT_FLOAT_EQ(m.AudibleGain(fresh), 0.5f);
}
