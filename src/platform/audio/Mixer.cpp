/*
 * Turns a fixed pool of voices into interleaved stereo, one block at a time. Play ranks a newcomer
 * against the playing voices through Steal, takes a slot and returns an id made of the slot and
 * its generation; the setters resolve that id through Find and only change stored parameters.
 * Nothing is heard or freed until Mix or Skip runs: they move positions, fades and duck timers on
 * and release voices that have ended. No lock guards the shared voices, groups and listener, so
 * calls on one mixer must not overlap.
 */
#include "platform/audio/Mixer.hpp"

#include "platform/audio/Sound.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace platform
{
namespace
{
constexpr float FadeSeconds = 0.006f;
// Below this the mix passes untouched; above it bends towards 1 and never reaches it.
constexpr float LimiterKnee = 0.7f;
// How far a spatial voice leans to one side at most.
constexpr float MaxPan = 0.7f;

// The slot is stored plus one so that slot 0 does not pack to the empty id, and 48 slots fit the
// low 8 bits. Slot 3 with generation 2 gives (2 << 8) | 4 = 516, which Find splits back.
uint32_t Pack(int index, uint16_t generation)
{
    return (uint32_t(generation) << 8) | uint32_t(index + 1);
}

// The curve leaves the knee with slope 1, so the two parts join without a kink: 1.0 becomes 0.7 +
// 0.3 * tanh(1), about 0.93. For large sums tanh rounds to 1, hence the cap at 0.999.
float Limit(float x)
{
    const float a = std::abs(x);
    if (a <= LimiterKnee)
        return x;
    const float bent =
        LimiterKnee + (1.0f - LimiterKnee) * std::tanh((a - LimiterKnee) / (1.0f - LimiterKnee));
    return std::copysign(std::min(bent, 0.999f), x);
}
} // namespace

// fadeStep_ is computed from sampleRate_, so sampleRate_ must stay declared before it in the
// class. At 44100 Hz a full fade takes about 265 samples.
Mixer::Mixer(int sampleRate, int voiceLimit)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), voiceLimit_(std::clamp(voiceLimit, 1, MaxVoices)),
      fadeStep_(1.0f / (FadeSeconds * float(sampleRate_)))
{
}

// An id of 0 gives index -1 and fails the range test. Reusing a slot changes its generation, which
// is what turns away an id kept from the slot's earlier voice.
Mixer::Voice* Mixer::Find(VoiceId id)
{
    const int index = int(id.value & 0xFF) - 1;
    if (index < 0 || index >= MaxVoices)
        return nullptr;
    Voice& v = voices_[index];
    return v.active && v.generation == uint16_t(id.value >> 8) ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const
{
    return const_cast<Mixer*>(this)->Find(id);
}

float Mixer::TargetGain(const Voice& v) const
{
    float gain = v.params.volume;
    if (v.params.spatial)
    {
        const float d = (v.params.position - listener_).Length();
        if (d >= v.params.maxDistance)
            return 0;
        // The floor keeps the division defined when refDistance is 0. With the default parameters
        // a distance of 20 gives 5 / (5 + 1 * (20 - 5)) = 0.25.
        const float ref = std::max(v.params.refDistance, 0.01f);
        gain *= ref / (ref + v.params.rolloff * (std::max(d, ref) - ref));
    }
    return gain;
}

// A voice that is not spatial has pan 0, and the factor of root 2 then makes both sides equal to
// `gain`. Fully to the right, pan is 0.7 and the sides get about 0.33 and 1.375 times the gain:
// the squares still add up to 2.
void Mixer::Pan(const Voice& v, float gain, float& left, float& right) const
{
    float pan = 0;
    if (v.params.spatial)
    {
        const Vec3 to = v.params.position - listener_;
        const float d = to.Length();
        if (d > 1e-3f)
            pan = std::clamp(Dot(to, listenerRight_) / d, -1.0f, 1.0f) * MaxPan;
    }
    // Equal power, so a voice crossing the listener keeps its loudness.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    left = gain * std::cos(angle) * 1.41421356f;
    right = gain * std::sin(angle) * 1.41421356f;
}

// Picks the slot for a new voice, or -1 to refuse it, and marks the voice that must give way.
// Stopping voices count towards neither limit. The ranking uses distance, volume and group volume,
// but not ducking or the group's switch.
int Mixer::Steal(const VoiceParams& params, float newGain)
{
    int playing = 0, tagged = 0;
    int quietest = -1, quietestTagged = -1;
    float quietestGain = 0, quietestTaggedGain = 0;
    for (int i = 0; i < MaxVoices; ++i)
    {
        const Voice& v = voices_[i];
        if (!v.active || v.stopping)
            continue;
        ++playing;
        const float g = TargetGain(v) * groups_[int(v.params.group)].volume;
        auto quieter = [&](int best, float bestGain)
        { return best < 0 || g < bestGain || (g == bestGain && v.started < voices_[best].started); };
        if (quieter(quietest, quietestGain))
            quietest = i, quietestGain = g;
        if (params.tagLimit > 0 && v.params.tag == params.tag)
        {
            ++tagged;
            if (quieter(quietestTagged, quietestTaggedGain))
                quietestTagged = i, quietestTaggedGain = g;
        }
    }
    // The tag's own limit first: a crowd of one kind gives way among itself.
    int victim = -1;
    if (params.tagLimit > 0 && tagged >= params.tagLimit)
    {
        // An equally loud newcomer is refused too, so a stream of identical sounds does not keep
        // cutting itself off.
        if (quietestTaggedGain >= newGain)
            return -1;
        victim = quietestTagged;
    }
    else if (playing >= voiceLimit_)
    {
        if (quietestGain >= newGain)
            return -1;
        victim = quietest;
    }
    // The victim keeps its slot while it fades, so the newcomer needs another one; that is why the
    // pool is larger than the default voice limit.
    if (victim >= 0)
        voices_[victim].stopping = true;

    int slot = -1;
    for (int i = 0; i < MaxVoices && slot < 0; ++i)
        if (!voices_[i].active)
            slot = i;
    if (slot < 0)
    {
        // Every spare slot holds a fading voice: cut the quietest of those short.
        float best = 0;
        for (int i = 0; i < MaxVoices; ++i)
            if (voices_[i].stopping && (slot < 0 || voices_[i].fade < best))
                slot = i, best = voices_[i].fade;
    }
    // A slot has been found by now: if all were active and none stopping, the playing count would
    // have reached voiceLimit_ and a victim would have been marked above.
    return slot;
}

VoiceId Mixer::Play(const Sound& sound, const VoiceParams& params)
{
    if (sound.Frames() == 0)
        return {};
    // A throwaway voice lets TargetGain rate the newcomer before any slot is touched.
    Voice probe;
    probe.params = params;
    const float gain = TargetGain(probe) * groups_[int(params.group)].volume;
    const int slot = Steal(params, gain);
    if (slot < 0)
        return {};
    Voice& v = voices_[slot];
    const uint16_t generation = uint16_t(v.generation + 1 == 0 ? 1 : v.generation + 1);
    // The reset also puts the generation back to 1, so the next one has to be worked out before
    // this line and stored after it.
    v = Voice{};
    v.generation = generation;
    // Only the address is kept: the sound must outlive the voice and stay where it is.
    v.sound = &sound;
    v.params = params;
    v.params.pitch = std::clamp(params.pitch, 0.05f, 8.0f);
    v.active = true;
    v.started = ++counter_;
    // The first block ramps from silence to the voice's gains.
    return VoiceId{Pack(slot, generation)};
}

// Only raises a flag. IsPlaying turns false at once, but the slot stays taken until Mix or Skip
// has run the fade down.
void Mixer::Stop(VoiceId id)
{
    if (Voice* v = Find(id))
        v->stopping = true;
}

void Mixer::StopAll()
{
    for (Voice& v : voices_)
        if (v.active)
            v.stopping = true;
}

void Mixer::StopSceneVoices()
{
    for (Voice& v : voices_)
        if (v.active && !v.params.keepOnUnload)
            v.stopping = true;
}

bool Mixer::IsPlaying(VoiceId id) const
{
    const Voice* v = Find(id);
    return v && !v->stopping;
}

void Mixer::SetVolume(VoiceId id, float volume)
{
    if (Voice* v = Find(id))
        v->params.volume = std::max(volume, 0.0f);
}

void Mixer::SetPitch(VoiceId id, float pitch)
{
    if (Voice* v = Find(id))
        v->params.pitch = std::clamp(pitch, 0.05f, 8.0f);
}

void Mixer::SetPosition(VoiceId id, Vec3 position)
{
    if (Voice* v = Find(id))
        v->params.position = position;
}

void Mixer::SetGroupVolume(AudioGroup group, float volume)
{
    groups_[int(group)].volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetGroupEnabled(AudioGroup group, bool on)
{
    groups_[int(group)].enabled = on;
}

// A second call replaces the first. The time is counted in frames mixed or skipped: 2 seconds at
// 44100 Hz last 88200 frames, however long those take to be asked for.
void Mixer::Duck(AudioGroup group, float gain, float seconds)
{
    Group& g = groups_[int(group)];
    g.duckGain = std::clamp(gain, 0.0f, 1.0f);
    g.duckSeconds = std::max(seconds, 0.0f);
}

void Mixer::SetListener(Vec3 position, Vec3 right)
{
    listener_ = position;
    const float l = right.Length();
    // Pan divides by the distance alone, so this axis must have length 1 for the result to be a
    // cosine.
    listenerRight_ = l > 1e-6f ? right * (1.0f / l) : Vec3::Right();
}

void Mixer::Advance(Voice& v, int frames)
{
    const double length = double(v.sound->Frames());
    v.position += double(v.params.pitch) * frames;
    if (v.position >= length)
    {
        // A block can pass the end several times, so one subtraction is not enough: from 900 in a
        // 1000-sample loop, 1024 frames at pitch 2 reach 2948, which wraps to 948.
        if (v.params.loop)
            v.position = std::fmod(v.position, length);
        else
            v.active = false;
    }
    if (v.stopping)
    {
        v.fade -= fadeStep_ * float(frames);
        if (v.fade <= 0)
            v.active = false;
    }
    else
        v.fade = std::min(1.0f, v.fade + fadeStep_ * float(frames));
}

void Mixer::Skip(int frames)
{
    for (Group& g : groups_)
        g.duckSeconds = std::max(0.0f, g.duckSeconds - float(frames) / float(sampleRate_));
    for (Voice& v : voices_)
        if (v.active)
            Advance(v, frames);
}

void Mixer::Mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    if (frames <= 0)
        return;
    const float blockSeconds = float(frames) / float(sampleRate_);
    std::array<float, AudioGroupCount> to{};
    for (int i = 0; i < AudioGroupCount; ++i)
    {
        Group& g = groups_[i];
        g.duckSeconds = std::max(0.0f, g.duckSeconds - blockSeconds);
        // A group switched off aims at 0 while its voices keep advancing, so switching it on again
        // picks them up further along, not where they fell silent.
        to[i] = g.enabled ? g.volume * (g.duckSeconds > 0 ? g.duckGain : 1.0f) : 0.0f;
    }
    const float invFrames = 1.0f / float(frames);
    for (Voice& v : voices_)
    {
        if (!v.active)
            continue;
        if (!v.sound->Rendered())
        {
            Advance(v, frames); // nothing to hear yet: it keeps its time
            continue;
        }
        const int group = int(v.params.group);
        float targetL, targetR;
        Pan(v, TargetGain(v) * to[group], targetL, targetR);
        // Gains ramp across the block from where the last one left them.
        float gl = v.gainL;
        float gr = v.gainR;
        const float dl = (targetL - gl) * invFrames, dr = (targetR - gr) * invFrames;
        const float* samples = v.sound->samples.data();
        const size_t length = v.sound->samples.size();
        const double pitch = v.params.pitch;
        double pos = v.position;
        float fade = v.fade;
        const float fadeStep = v.stopping ? -fadeStep_ : fadeStep_;
        const bool loop = v.params.loop;
        bool ended = false;
        // One loop for voices at full fade (nearly all of them) and one for those ramping, so the
        // common case carries no per-sample fade.
        auto run = [&](auto fading)
        {
            for (int i = 0; i < frames; ++i)
            {
                // Relies on `pos` being below `length`; the wrap or return further down restores
                // that before the next sample.
                const size_t index = size_t(pos);
                const float frac = float(pos - double(index));
                const float s0 = samples[index];
                // The last sample leans towards the first one in a loop, which hides the seam, and
                // towards silence otherwise.
                const float s1 = index + 1 < length ? samples[index + 1] : (loop ? samples[0] : 0.0f);
                float s = s0 + (s1 - s0) * frac;
                if constexpr (decltype(fading)::value)
                {
                    s *= fade;
                    fade = std::clamp(fade + fadeStep, 0.0f, 1.0f);
                }
                // Stepped before use, so the block's last frame lands on the target gain.
                gl += dl;
                gr += dr;
                out[2 * i] += s * gl;
                out[2 * i + 1] += s * gr;
                pos += pitch;
                if (pos >= double(length))
                {
                    if (!loop)
                    {
                        ended = true;
                        return;
                    }
                    pos = std::fmod(pos, double(length));
                }
                if constexpr (decltype(fading)::value)
                    if (fade <= 0.0f && v.stopping)
                    {
                        ended = true;
                        return;
                    }
            }
        };
        // A voice that reaches full fade halfway through stays in the fading loop for the rest of
        // the block, where the clamp holds it at 1.
        if (v.stopping || fade < 1.0f)
            run(std::true_type{});
        else
            run(std::false_type{});
        v.position = pos;
        v.fade = fade;
        // The exact targets are stored instead of gl and gr, so rounding in the ramp does not
        // build up from block to block.
        v.gainL = targetL;
        v.gainR = targetR;
        if (ended)
            v.active = false;
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = Limit(out[i]);
}

int Mixer::ActiveVoices() const
{
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

// Uses the same group formula as Mix, but leaves out panning and the start or stop fade, so a
// stopping voice still reports its full gain.
float Mixer::AudibleGain(VoiceId id) const
{
    const Voice* v = Find(id);
    if (!v)
        return 0;
    const Group& g = groups_[int(v->params.group)];
    const float group = g.enabled ? g.volume * (g.duckSeconds > 0 ? g.duckGain : 1.0f) : 0.0f;
    return TargetGain(*v) * group;
}
} // namespace platform
