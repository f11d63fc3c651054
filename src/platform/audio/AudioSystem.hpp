// The audio facility: the engine's sounds, their cues, the mixer and the device it feeds.
//
// Sounds and cues are data, in `<assets>/audio/cues.json`:
//   "sounds": name -> a synthesiser description (see Sound.hpp), checked at load and rendered
//             once, when a device that mixes is given (the null device needs no samples);
//   "cues":   name -> which sound, its group ("effects", "music", "ui"), volume, pitch and a
//             random pitch spread, loop, spatial (with refDistance, rolloff, maxDistance), a limit
//             of voices of its own, a streak (played again within `window` seconds, each repeat
//             `step` semitones higher, up to `max` steps), a duck of another group, and a rumble (from a
//             streak's `fromStreak`th repeat on, when given).
// The game names cues; it never sees a sound. A missing file is a silent game, not an error; a
// bad one is refused whole with one message naming the file, the entry and the field.
//
// The facility mixes at the render pass of each frame (the camera has moved by then, so the
// listener is where the frame is seen from) and stops every scene voice when a scene unloads.
#pragma once

#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/audio/Sound.hpp"
#include "platform/loop/Engine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform
{
// A cue as played, for recording sinks in tests and tools.
struct CuePlayed
{
    std::string_view cue;
    double time = 0; // frame time
    float gain = 0;  // as heard (volume, distance, group), 0 when refused or muted
    float pitch = 1;
    bool voiced = false; // a voice got it (not refused by the limits)
};

struct Rumble
{
    float low = 0, high = 0; // motor strengths, 0..1
    int milliseconds = 0;
    int fromStreak = 0; // a streak cue rumbles only from this repeat on
};

class AudioSystem final : public EngineSystem
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr const char* CuesFile = "audio/cues.json";

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // Reads the cues file of the engine's assets (done once at construction). False when the file
    // is there and bad; the cues loaded before stay.
    bool LoadCues(const std::string& path);
    // Cues from JSON text, for tests. `source` names it in messages.
    bool LoadCuesText(const std::string& text, const std::string& source);
    bool HasCue(std::string_view name) const;

    // Plays a cue; spatial cues are heard from `position`. An unknown cue plays nothing (and says
    // so once per name).
    VoiceId Play(std::string_view cue);
    VoiceId Play(std::string_view cue, Vec3 position);
    void Stop(VoiceId id) { mixer_.Stop(id); }
    bool IsPlaying(VoiceId id) const { return mixer_.IsPlaying(id); }
    // What a loop that follows something (the pump's fill) needs.
    void SetPitch(VoiceId id, float pitch) { mixer_.SetPitch(id, pitch); }

    // Switches that take effect at the next block: sound (effects and UI), music, vibration.
    void SetGroupEnabled(AudioGroup group, bool on) { mixer_.SetGroupEnabled(group, on); }
    void SetHapticsEnabled(bool on) { hapticsEnabled_ = on; }
    bool HapticsEnabled() const { return hapticsEnabled_; }

    // The device the mix goes to; the null device until the app gives another.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& Device() { return *device_; }
    // Two holds on the device, kept apart so that lifting one leaves the other: the game's pause,
    // and the system's (a hidden page, a locked phone) that may come and go under a pause.
    void SetPaused(bool paused) { HoldDevice(paused, suspended_); }
    void SetSuspended(bool suspended) { HoldDevice(paused_, suspended); }
    // Where rumbles go (a gamepad, the browser's vibration); none by default.
    void SetHapticsSink(std::function<void(const Rumble&)> sink) { hapticsSink_ = std::move(sink); }
    // Told of every cue played.
    void SetObserver(std::function<void(const CuePlayed&)> observer) { observer_ = std::move(observer); }

    Mixer& GetMixer() { return mixer_; }

    void Render() override;
    void SceneUnloaded() override;

private:
    void HoldDevice(bool paused, bool suspended)
    {
        paused_ = paused;
        suspended_ = suspended;
        device_->SetPaused(paused_ || suspended_);
    }

    struct Cue
    {
        int sound = -1;
        VoiceParams params;
        float pitchRandom = 0; // semitones either way
        float streakWindow = 0, streakStep = 0;
        int streakMax = 0;
        int streak = 0;
        double lastPlayed = -1e9;
        int duckGroup = -1;
        float duckGain = 1, duckSeconds = 0;
        Rumble rumble;
    };

    VoiceId PlayCue(std::string_view name, const Vec3* position);
    void RenderSounds(); // every sound not rendered yet
    float NextRandom();  // -1..1, the facility's own sequence: sounds never shift the game's dice

    Engine& engine_;
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Sound> sounds_;
    std::vector<std::string> soundNames_;
    std::vector<std::string> descriptions_; // each sound's, until it is rendered
    bool unrendered_ = false;
    std::unordered_map<std::string, Cue> cues_;
    std::vector<std::string> warned_;
    static constexpr int BlockFrames = 2048;
    std::vector<float> block_; // sized once: mixing never allocates
    std::function<void(const Rumble&)> hapticsSink_;
    std::function<void(const CuePlayed&)> observer_;
    bool hapticsEnabled_ = true;
    bool paused_ = false;
    bool suspended_ = false;
    uint32_t random_ = 0x2545F491u;
};
} // namespace platform
