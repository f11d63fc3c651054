// The mixer: a fixed pool of voices summed into interleaved stereo floats, in plain C++ so that
// every device (OpenAL, the null device, a WAV file) is fed by the same code.
//
// - A voice plays one Sound at a volume and a pitch (read with linear interpolation), once or
//   looped, in a group (effects, music, UI) whose own volume and on/off switch multiply it.
// - A spatial voice has a world position: its gain falls off with the distance to the listener
//   (inverse distance, clamped below the reference distance, OpenAL's default model) and it is
//   panned by the listener's right axis.
// - At most `voiceLimit` voices sound at once. A new voice over the limit steals the quietest
//   playing voice when it is louder than that one, and is refused otherwise; a voice may also
//   carry a tag with its own limit (one sound kind crowding out the rest), under the same rule.
// - Every start, stop, steal and switch is a short ramp, never a step: no clicks.
// - Nothing allocates after construction: Mix() and Play() run on fixed arrays.
#pragma once

#include "common/Math.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{
struct Sound;

enum class AudioGroup : uint8_t
{
    Effects,
    Music,
    UI,
};
constexpr int AudioGroupCount = 3;

// Names a voice: the slot and its generation, so a stale id reads as stopped. Zero is no voice.
struct VoiceId
{
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceId&) const = default;
};

struct VoiceParams
{
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    AudioGroup group = AudioGroup::Effects;
    bool spatial = false;
    Vec3 position;
    float refDistance = 5;  // full volume up to here
    float rolloff = 1;      // how fast it falls beyond
    float maxDistance = 60; // silent beyond
    int tag = -1;           // a kind of sound, with its own limit
    int tagLimit = 0;       // 0: no limit of its own
    bool keepOnUnload = false;
};

class Mixer
{
public:
    static constexpr int MaxVoices = 48;
    // How many voices may sound at once; the pool has room beyond it for stolen ones' fades.
    static constexpr int DefaultVoiceLimit = 32;

    explicit Mixer(int sampleRate = 44100, int voiceLimit = DefaultVoiceLimit);

    int SampleRate() const { return sampleRate_; }
    int VoiceLimit() const { return voiceLimit_; }

    // An empty id when the sound is empty or the voice lost to every playing one.
    VoiceId Play(const Sound& sound, const VoiceParams& params);
    // Fades the voice out; a stale id is left alone.
    void Stop(VoiceId id);
    void StopAll();
    // Stops every voice not marked to outlive a scene.
    void StopSceneVoices();
    bool IsPlaying(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetPosition(VoiceId id, Vec3 position);

    void SetGroupVolume(AudioGroup group, float volume);
    float GroupVolume(AudioGroup group) const { return groups_[int(group)].volume; }
    void SetGroupEnabled(AudioGroup group, bool on);
    bool GroupEnabled(AudioGroup group) const { return groups_[int(group)].enabled; }
    // A temporary extra gain on a group (the music under a fanfare), back to 1 after `seconds`.
    void Duck(AudioGroup group, float gain, float seconds);

    void SetListener(Vec3 position, Vec3 right);

    // Adds `frames` stereo frames into `out` (2 * frames floats, overwritten) and advances every
    // voice. The sum is soft-limited, so many loud voices bend rather than clip.
    void Mix(float* out, int frames);
    // Advances every voice as Mix would, without mixing: what a device that plays nothing needs.
    void Skip(int frames);

    // Voices sounding now (stopping ones included until their fade ends).
    int ActiveVoices() const;
    // The gain the voice is heard at now (volume, distance, group), for tests and stealing.
    float AudibleGain(VoiceId id) const;

private:
    struct Voice
    {
        const Sound* sound = nullptr;
        VoiceParams params;
        double position = 0;        // in source samples
        float gainL = 0, gainR = 0; // the gains reached by the end of the last block
        float fade = 0;             // 0..1, ramps in on start and out on stop
        bool stopping = false;
        bool active = false;
        uint16_t generation = 1;
        uint64_t started = 0; // ties among equally quiet voices go to the oldest
    };
    struct Group
    {
        float volume = 1;
        bool enabled = true;
        float duckGain = 1;
        float duckSeconds = 0;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    float TargetGain(const Voice& v) const; // without the group's gain
    void Pan(const Voice& v, float gain, float& left, float& right) const;
    int Steal(const VoiceParams& params, float newGain);
    void Advance(Voice& v, int frames);

    int sampleRate_;
    int voiceLimit_;
    float fadeStep_; // per sample, for the start/stop ramps
    uint64_t counter_ = 0;
    std::array<Voice, MaxVoices> voices_{};
    std::array<Group, AudioGroupCount> groups_{};
    Vec3 listener_;
    Vec3 listenerRight_ = Vec3::Right();
};
} // namespace platform
