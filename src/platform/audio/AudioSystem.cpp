/*
 * Loads sounds and cues from JSON, turns each request for a cue into a mixer voice, and feeds
 * mixed blocks to the current device at every Render. Loading measures the sounds without
 * synthesising them; unrendered_ stays set until RenderSounds runs, which happens on load, on a
 * change of device or in Render, and only once the device wants a mix. PlayCue copies a cue's
 * parameters, shifts their pitch by chance and streak, then starts the voice. Voices point into
 * sounds_, so that vector is replaced only after they are stopped.
 */
#include "platform/audio/AudioSystem.hpp"

#include "platform/log/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform
{
namespace
{
using Json = nlohmann::json;

// 1 as "1", not "1.0": the numbers of a message read as a designer writes them.
std::string Num(double v)
{
    // Fractions go through the JSON writer, which gives 0.1 as "0.1" where std::to_string would
    // give "0.100000".
    return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : Json(v).dump();
}

// An absent key counts as success and leaves `out` alone, so the caller's initial value is the
// default. Both bounds are allowed, and false always comes with `error` filled.
bool Number(const Json& o, const char* key, double lo, double hi, float& out, std::string& error)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi))
    {
        error = "\"" + std::string(key) + "\": expected a number from " + Num(lo) + " to " + Num(hi);
        return false;
    }
    out = it->get<float>();
    return true;
}

bool Flag(const Json& o, const char* key, bool& out, std::string& error)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_boolean())
    {
        error = "\"" + std::string(key) + "\": expected true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// The index found is cast to AudioGroup by the callers, so the names must stay in that enum's
// order. Anything but a string is refused, null included.
bool GroupOf(const Json& v, int& out)
{
    static const char* names[] = {"effects", "music", "ui"};
    for (int i = 0; i < AudioGroupCount; ++i)
        if (v.is_string() && v == names[i])
        {
            out = i;
            return true;
        }
    return false;
}
} // namespace

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), mixer_(SampleRate), device_(std::make_unique<NullAudioDevice>(SampleRate)),
      block_(2 * BlockFrames, 0.0f)
{
    // The error_code overload keeps a missing or unreadable path from throwing: the system then
    // simply starts with no cues.
    const std::filesystem::path path = std::filesystem::path(engine.Options().assetsDir) / CuesFile;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        LoadCues(path.string());
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::LoadCues(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tested after the read, so it catches a file that did not open. An empty file passes here and
    // is refused by the parser instead.
    if (!in)
    {
        Log::Error("Cannot read the sounds in " + path);
        return false;
    }
    return LoadCuesText(text.str(), path);
}

// Everything is built in local tables and moved into the members only after the last check, so any
// early return leaves the earlier sounds and cues in use.
bool AudioSystem::LoadCuesText(const std::string& text, const std::string& source)
{
    auto fail = [&](const std::string& where, const std::string& what)
    {
        Log::Error("Sounds not loaded: " + source + (where.empty() ? "" : ", " + where) + ": " + what);
        return false;
    };
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return fail("", "expected one JSON object with \"sounds\" and \"cues\"");
    auto soundsIt = root.find("sounds");
    auto cuesIt = root.find("cues");
    if (soundsIt == root.end() || !soundsIt->is_object() || cuesIt == root.end() || !cuesIt->is_object())
        return fail("", "expected objects \"sounds\" and \"cues\"");

    // Three parallel lists: a sound's position is the same in each, and that position is what a
    // cue stores and what RenderSounds uses to find the description.
    std::vector<Sound> sounds;
    std::vector<std::string> names, descriptions;
    for (auto& [name, description] : soundsIt->items())
    {
        // Checked now, rendered once a device mixes: a run that plays into nothing needs only
        // each sound's length.
        Sound sound;
        sound.sampleRate = SampleRate;
        std::string error, text = description.dump();
        if (!MeasureSound(text, SampleRate, sound.unrenderedFrames, error))
            return fail("sound \"" + name + "\"", error);
        sounds.push_back(std::move(sound));
        names.push_back(name);
        descriptions.push_back(std::move(text));
    }
    std::unordered_map<std::string, Cue> cues;
    int tag = 0;
    for (auto& [name, c] : cuesIt->items())
    {
        const std::string where = "cue \"" + name + "\"";
        if (!c.is_object())
            return fail(where, "expected an object");
        Cue cue;
        auto soundIt = c.find("sound");
        if (soundIt == c.end() || !soundIt->is_string())
            return fail(where, "\"sound\": expected the name of a sound");
        auto found = std::find(names.begin(), names.end(), soundIt->get<std::string>());
        if (found == names.end())
            return fail(where, "\"sound\": no sound is called \"" + soundIt->get<std::string>() + "\"");
        cue.sound = int(found - names.begin());
        VoiceParams& p = cue.params;
        int group = 0;
        if (auto g = c.find("group"); g != c.end() && !GroupOf(*g, group))
            return fail(where, "\"group\": expected \"effects\", \"music\" or \"ui\"");
        p.group = AudioGroup(group);
        // Whole-number settings are read as floats and then cut, so a maxVoices of 2.9 becomes 2.
        float limit = 0;
        std::string error;
        if (!Number(c, "volume", 0, 1, p.volume, error) || !Number(c, "pitch", 0.1, 4, p.pitch, error) ||
            !Number(c, "pitchRandom", 0, 12, cue.pitchRandom, error) || !Flag(c, "loop", p.loop, error) ||
            !Flag(c, "spatial", p.spatial, error) ||
            !Number(c, "refDistance", 0.1, 1000, p.refDistance, error) ||
            !Number(c, "rolloff", 0, 10, p.rolloff, error) ||
            !Number(c, "maxDistance", 0.1, 10000, p.maxDistance, error) ||
            !Number(c, "maxVoices", 0, Mixer::MaxVoices, limit, error) ||
            !Flag(c, "keepOnUnload", p.keepOnUnload, error))
            return fail(where, error);
        p.tag = tag++;
        p.tagLimit = int(limit);
        if (auto s = c.find("streak"); s != c.end())
        {
            float max = 0;
            // An empty `error` after a failure means the entry was not an object at all, since
            // Number fills it for a bad field; the general message is used then.
            if (!s->is_object() || !Number(*s, "window", 0, 10, cue.streakWindow, error) ||
                !Number(*s, "step", 0, 12, cue.streakStep, error) || !Number(*s, "max", 0, 48, max, error))
                return fail(where + ", \"streak\"", error.empty() ? "expected {window, step, max}" : error);
            cue.streakMax = int(max);
        }
        if (auto d = c.find("duck"); d != c.end())
        {
            int g = 0;
            // A missing group becomes null, which GroupOf refuses: a duck must name its group,
            // while a cue without one falls back to the first.
            if (!d->is_object() || !GroupOf(d->value("group", Json()), g) ||
                !Number(*d, "gain", 0, 1, cue.duckGain, error) ||
                !Number(*d, "seconds", 0, 60, cue.duckSeconds, error))
                return fail(where + ", \"duck\"",
                            error.empty()
                                ? "expected {group, gain, seconds}, group \"effects\", \"music\" or \"ui\""
                                : error);
            cue.duckGroup = g;
        }
        if (auto r = c.find("rumble"); r != c.end())
        {
            float ms = 0, from = 0;
            if (!r->is_object() || !Number(*r, "low", 0, 1, cue.rumble.low, error) ||
                !Number(*r, "high", 0, 1, cue.rumble.high, error) ||
                !Number(*r, "milliseconds", 0, 5000, ms, error) ||
                !Number(*r, "fromStreak", 0, 48, from, error))
                return fail(where + ", \"rumble\"",
                            error.empty() ? "expected {low, high, milliseconds}" : error);
            cue.rumble.milliseconds = int(ms);
            cue.rumble.fromStreak = int(from);
        }
        cues.emplace(name, cue);
    }
    // Voices hold pointers into the sounds: nothing may play from the old ones after this.
    mixer_.StopAll();
    // Runs the mixer on by 2048 frames, about 46 ms at 44100 Hz, sending nothing to the device. It
    // must come before the moves below, while the old sounds still exist.
    mixer_.Skip(BlockFrames);
    sounds_ = std::move(sounds);
    soundNames_ = std::move(names);
    descriptions_ = std::move(descriptions);
    cues_ = std::move(cues);
    unrendered_ = !sounds_.empty();
    if (device_->WantsMix())
        RenderSounds();
    return true;
}

void AudioSystem::RenderSounds()
{
    // In place: voices playing a sound keep pointing at it, and hear it from the next block on.
    for (size_t i = 0; i < sounds_.size(); ++i)
        if (!sounds_[i].Rendered())
        {
            Sound rendered;
            std::string error; // the description was checked when it was read
            if (SynthesiseSound(descriptions_[i], SampleRate, rendered, error))
                sounds_[i].samples = std::move(rendered.samples);
        }
    unrendered_ = false;
}

bool AudioSystem::HasCue(std::string_view name) const
{
    return cues_.find(std::string(name)) != cues_.end();
}

VoiceId AudioSystem::Play(std::string_view cue)
{
    return PlayCue(cue, nullptr);
}

VoiceId AudioSystem::Play(std::string_view cue, Vec3 position)
{
    return PlayCue(cue, &position);
}

float AudioSystem::NextRandom()
{
    // A xorshift step: a state of zero would stay zero for good, so the seed must not be zero. The
    // result is scaled from 32 bits, so 0xC0000000 gives 1.5 - 1 = 0.5.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return float(random_) / 2147483648.0f - 1.0f;
}

VoiceId AudioSystem::PlayCue(std::string_view name, const Vec3* position)
{
    auto it = cues_.find(std::string(name));
    if (it == cues_.end())
    {
        // Each unknown name is remembered so that a cue asked for every frame logs once. With no
        // cues loaded nothing is logged.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end())
        {
            warned_.emplace_back(name);
            if (!cues_.empty())
                Log::Warning("No sound cue \"" + std::string(name) + "\" in " + CuesFile);
        }
        return {};
    }
    // A reference, because the streak and the time of the last play must persist between calls;
    // the parameters are copied so that one play's pitch does not pile onto the next.
    Cue& cue = it->second;
    const double now = engine_.Time().time;
    VoiceParams params = cue.params;
    if (position)
        params.position = *position;
    float semitones = cue.pitchRandom * NextRandom();
    if (cue.streakMax > 0)
    {
        // The gap is measured from the previous play, not the streak's first. With window 0.5,
        // step 2 and max 3, plays at 0, 0.3, 0.6, 0.9 and 1.2 seconds give streaks 0, 1, 2, 3, 3
        // and raise the pitch by 0, 2, 4, 6, 6 semitones.
        cue.streak = now - cue.lastPlayed <= cue.streakWindow ? std::min(cue.streak + 1, cue.streakMax) : 0;
        semitones += cue.streak * cue.streakStep;
    }
    cue.lastPlayed = now;
    // Twelve semitones double the pitch; 6 multiply it by about 1.41.
    params.pitch *= std::pow(2.0f, semitones / 12.0f);
    const VoiceId id = mixer_.Play(sounds_[size_t(cue.sound)], params);
    if (cue.duckGroup >= 0)
        mixer_.Duck(AudioGroup(cue.duckGroup), cue.duckGain, cue.duckSeconds);
    // The streak counts repeats from 0, so a fromStreak of 2 first rumbles on the third quick
    // play. Like the duck, this does not depend on the mixer having granted a voice.
    if (cue.rumble.milliseconds > 0 && cue.streak >= cue.rumble.fromStreak && hapticsEnabled_ && hapticsSink_)
        hapticsSink_(cue.rumble);
    // The name handed over is a view of the map's key, so an observer that keeps it past the next
    // load of cues must copy it.
    if (observer_)
        observer_(CuePlayed{it->first, now, id ? mixer_.AudibleGain(id) : 0.0f, params.pitch, bool(id)});
    return id;
}

void AudioSystem::Render()
{
    if (Camera* camera = Camera::Main(engine_))
        mixer_.SetListener(camera->transform().Position(), camera->transform().Right());
    int frames = device_->FramesWanted(engine_.Time().frameDeltaTime);
    while (frames > 0)
    {
        // block_ holds 2048 frames, so a request for 5000 goes out as 2048, 2048 and 904.
        const int n = std::min(frames, BlockFrames);
        if (device_->WantsMix())
        {
            if (unrendered_)
                RenderSounds();
            mixer_.Mix(block_.data(), n);
            device_->Submit(block_.data(), n);
        }
        else
            mixer_.Skip(n);
        frames -= n;
    }
}

void AudioSystem::SceneUnloaded()
{
    mixer_.StopSceneVoices();
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device)
{
    // Null brings back the silent device, so device_ is never empty. The old device is destroyed
    // here, which is when a WAV file gets its final sizes.
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>(SampleRate);
    if (unrendered_ && device_->WantsMix())
        RenderSounds();
}
} // namespace platform
