/*
 * Turns a JSON description into mono samples, or only into their count. ReadDescription checks the
 * whole text and fills a Description layer by layer, stopping at the first bad field with a
 * message that names it. SynthesiseSound then has RenderTone add each layer, or each of its notes,
 * into one buffer and folds that buffer into the final length. MeasureSound shares the reader and
 * the rounding in FramesOf, so both arrive at the same length. One noise state runs through the
 * tones in order, so reordering noise layers changes their samples.
 */
#include "platform/audio/Sound.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform
{
namespace
{
using Json = nlohmann::json;

// 1 as "1", not "1.0": the numbers of a message read as a designer writes them.
std::string Num(double v)
{
    return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : Json(v).dump();
}

enum class Wave
{
    Sine,
    Square,
    Saw,
    Triangle,
    Noise
};

struct Note
{
    // Times are in seconds, and `at` counts from the start of the layer, not of the sound.
    double at = 0, length = 0, freq = 0, gain = 1;
};

// The initial values are the defaults of the format: a key left out of the JSON leaves its field
// untouched.
struct Layer
{
    Wave wave = Wave::Sine;
    double start = 0, length = 0.2, gain = 0.5;
    double freq = 440, freqEnd = -1; // a sweep from freq to freqEnd over the layer, exponential
    double attack = 0.005, decay = 0, sustain = 1, release = 0.05;
    double lowpass = 0;                     // Hz; 0 for none
    double vibratoHz = 0, vibratoDepth = 0; // depth in semitones
    std::vector<Note> notes;
};

constexpr double Pi = 3.14159265358979323846;
// The shortest fade a layer gets at either end, so that no sound starts or stops with a click.
constexpr double MinFade = 0.002;

// A missing key counts as success and leaves `out` alone, so callers set the default first. The
// bounds are inclusive, and a failure writes only `error`.
bool ReadNumber(const Json& o, const char* key, double lo, double hi, double& out, const std::string& where,
                std::string& error)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi))
    {
        error = where + "\"" + key + "\": expected a number from " + Num(lo) + " to " + Num(hi);
        return false;
    }
    out = it->get<double>();
    return true;
}

bool ReadFrequency(const Json& v, double& out)
{
    if (v.is_number())
        out = v.get<double>();
    else if (v.is_string())
        out = NoteFrequency(v.get<std::string>());
    else
        return false;
    // NoteFrequency returns -1 for a bad name, so this one range test also turns away misspelt
    // notes, along with 0 Hz.
    return out > 0 && out <= 20000;
}

// Keys it does not know are ignored. On failure `l` may be half filled, so the caller must drop
// it.
bool ReadLayer(const Json& o, const std::string& where, Layer& l, std::string& error)
{
    if (!o.is_object())
    {
        error = where + "expected an object";
        return false;
    }
    if (auto it = o.find("wave"); it != o.end())
    {
        static const std::pair<const char*, Wave> names[] = {{"sine", Wave::Sine},
                                                             {"square", Wave::Square},
                                                             {"saw", Wave::Saw},
                                                             {"triangle", Wave::Triangle},
                                                             {"noise", Wave::Noise}};
        bool found = false;
        for (auto& [name, wave] : names)
            if (it->is_string() && *it == name)
            {
                l.wave = wave;
                found = true;
            }
        if (!found)
        {
            error = where + "\"wave\": expected one of sine, square, saw, triangle, noise";
            return false;
        }
    }
    for (const char* key : {"freq", "freqEnd"})
        if (auto it = o.find(key); it != o.end())
        {
            double f = 0;
            if (!ReadFrequency(*it, f))
            {
                error = where + "\"" + key + "\": expected Hz (up to 20000) or a note name such as \"A4\"";
                return false;
            }
            (std::string(key) == "freq" ? l.freq : l.freqEnd) = f;
        }
    // The chain stops at the first failure, so `error` describes one field and is not overwritten
    // by a later one.
    if (!ReadNumber(o, "start", 0, 60, l.start, where, error) ||
        !ReadNumber(o, "length", 0.001, 60, l.length, where, error) ||
        !ReadNumber(o, "gain", 0, 1, l.gain, where, error) ||
        !ReadNumber(o, "attack", 0, 10, l.attack, where, error) ||
        !ReadNumber(o, "decay", 0, 10, l.decay, where, error) ||
        !ReadNumber(o, "sustain", 0, 1, l.sustain, where, error) ||
        !ReadNumber(o, "release", 0, 10, l.release, where, error) ||
        !ReadNumber(o, "lowpass", 0, 20000, l.lowpass, where, error) ||
        !ReadNumber(o, "vibratoHz", 0, 50, l.vibratoHz, where, error) ||
        !ReadNumber(o, "vibratoDepth", 0, 12, l.vibratoDepth, where, error))
        return false;
    if (auto it = o.find("notes"); it != o.end())
    {
        if (!it->is_array())
        {
            error = where +
                    "\"notes\": expected an array of [start, length, note] or [start, length, note, gain]";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i)
        {
            const Json& n = (*it)[i];
            Note note;
            const std::string at = where + "\"notes\"[" + std::to_string(i) + "]: ";
            // The order matters: the size is tested before the elements are indexed, and n[3] is
            // looked at only when there are four. ReadFrequency also stores the note's pitch as it
            // checks it.
            if (!n.is_array() || n.size() < 3 || n.size() > 4 || !n[0].is_number() || !n[1].is_number() ||
                !ReadFrequency(n[2], note.freq) || (n.size() == 4 && !n[3].is_number()))
            {
                error = at +
                        "expected [start, length, note] or [start, length, note, gain], a note as Hz or a "
                        "name such as \"A4\"";
                return false;
            }
            note.at = n[0].get<double>();
            note.length = n[1].get<double>();
            note.gain = n.size() == 4 ? n[3].get<double>() : 1.0;
            if (!(note.at >= 0 && note.at <= 60 && note.length > 0 && note.length <= 60 && note.gain >= 0 &&
                  note.gain <= 1))
            {
                error =
                    at + "expected a start of 0 to 60 s, a length above 0 up to 60 s and a gain of 0 to 1";
                return false;
            }
            l.notes.push_back(note);
        }
    }
    return true;
}

// A step of the band-limiting correction at a waveform's discontinuities (polyBLEP).
double PolyBlep(double t, double dt)
{
    // `t` is the phase from 0 to 1 and `dt` the phase covered by one sample. Just after the jump
    // the correction climbs from -1 to 0: with dt = 0.1, phase 0.05 gives -0.25, so a square reads
    // 0.75 there instead of 1.
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // The mirror image just before the jump: phase 0.95 gives +0.25 and lifts the square from -1
    // to -0.75, so the edge passes evenly through 0.
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The release lies inside the length and is not added after it. It multiplies whatever level the
// attack and decay have reached, so a tone shorter than its attack still ends at silence. With
// length 0.2 and release 0.05, the level at 0.175 is half the sustain.
double Envelope(const Layer& l, double t, double length)
{
    const double attack = std::max(l.attack, MinFade);
    // Capped at the length so that the release factor does not start above 1 or outlast the tone.
    const double release = std::min(std::max(l.release, MinFade), length);
    double level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + l.decay)
        level = 1.0 - (1.0 - l.sustain) * (t - attack) / l.decay;
    else
        level = l.sustain;
    const double untilEnd = length - t;
    if (untilEnd < release)
        level *= std::max(untilEnd, 0.0) / release;
    return level;
}

// Adds one tone of the layer into `out` from sample `begin`.
void RenderTone(const Layer& l, double startSeconds, double length, double freq, double freqEnd, double gain,
                int rate, uint32_t& noise, std::vector<float>& out)
{
    const size_t begin = static_cast<size_t>(std::llround(startSeconds * rate));
    const size_t count = static_cast<size_t>(std::llround(length * rate));
    double phase = 0, filtered = 0, filtered2 = 0;
    // An alpha of 1 makes both filter stages copy their input, which is how a layer without a
    // low-pass goes through the same code. At 44100 Hz a cutoff of 1000 Hz gives about 0.13.
    const double alpha = l.lowpass > 0 ? 1.0 - std::exp(-2.0 * Pi * l.lowpass / rate) : 1.0;
    // The sweep is exponential, so each sample's pitch is the last one's times a constant: one
    // multiplication a sample in place of a pow (the tones are rendered at start-up, and a pow a
    // sample was most of it).
    const double sweepStep = freqEnd > 0 ? std::pow(freqEnd / freq, 1.0 / (length * rate)) : 1.0;
    // A sweep from 440 to 880 Hz passes about 622 Hz halfway: equal times cover equal musical
    // intervals, not equal numbers of Hz.
    double swept = freq;
    for (size_t i = 0; i < count && begin + i < out.size(); ++i, swept *= sweepStep)
    {
        const double t = double(i) / rate;
        double f = swept;
        // Twelve semitones double the frequency, so a depth of 12 swings between half and twice
        // the pitch.
        if (l.vibratoHz > 0)
            f *= std::exp2(l.vibratoDepth / 12.0 * std::sin(2.0 * Pi * l.vibratoHz * t));
        // Half a cycle per sample is the most a sample rate can carry. The cap also keeps the two
        // PolyBlep ranges from overlapping and lets one subtraction wrap the phase below.
        const double dt = std::min(f / rate, 0.5);
        double s = 0;
        switch (l.wave)
        {
        case Wave::Sine:
            s = std::sin(2.0 * Pi * phase);
            break;
        case Wave::Square:
            // A square jumps twice a cycle: up at phase 0 and down at 0.5. The second correction
            // is shifted by half a cycle and subtracted because that jump goes down.
            s = (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
            break;
        case Wave::Saw:
            s = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
            break;
        case Wave::Triangle:
            // Runs from -1 at phase 0 up to 1 at 0.5 and back. It has corners but no jumps, so it
            // gets no correction.
            s = 1.0 - 4.0 * std::abs(phase - 0.5);
            break;
        case Wave::Noise:
            // xorshift: the same sound on every run and every platform.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Maps the 32-bit state to the range from -1 to just below 1.
            s = double(noise) / 2147483648.0 - 1.0;
            break;
        }
        // Two one-pole stages (12 dB an octave): one alone leaves noise hissing far above the cutoff.
        filtered += alpha * (s - filtered);
        filtered2 += alpha * (filtered - filtered2);
        out[begin + i] += static_cast<float>(filtered2 * gain * Envelope(l, t, length));
        // Adding up the phase, instead of deriving it from `t`, keeps the wave continuous while a
        // sweep or vibrato changes the pitch.
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
    }
}
} // namespace

// Counts semitones from A4. "C#5" has n = 1 and octave 5, so (5 - 4) * 12 + 1 - 9 = 4 semitones
// up, about 554.4 Hz; "Bb3" comes to -11, about 233.1 Hz. Letters must be capitals.
double NoteFrequency(const std::string& name)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return -1;
    int n = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++n, ++i;
    else if (name[i] == 'b')
        --n, ++i;
    // Exactly one character may be left, a digit from 0 to 8, so "A#" and "C10" are both refused.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        return -1;
    const int octave = name[i] - '0';
    const int fromA4 = (octave - 4) * 12 + n - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

namespace
{
// A description read and checked: the layers, the sound's length and the buffer the layers
// are rendered into before a loop's tail wraps.
struct Description
{
    std::vector<Layer> layers;
    // `end` is where the last tone stops and `length` is how long the finished sound is; either
    // may be the larger.
    double end = 0, length = 0, gain = 1;
};

bool ReadDescription(const std::string& descriptionJson, Description& out, std::string& error)
{
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so it meets the same error as a wrong top-level type.
    Json d = Json::parse(descriptionJson, nullptr, false);
    if (!d.is_object())
    {
        error = "expected an object with \"layers\"";
        return false;
    }
    auto layersIt = d.find("layers");
    if (layersIt == d.end() || !layersIt->is_array() || layersIt->empty())
    {
        error = "\"layers\": expected a non-empty array of layers";
        return false;
    }
    double end = 0;
    for (size_t i = 0; i < layersIt->size(); ++i)
    {
        Layer l;
        if (!ReadLayer((*layersIt)[i], "\"layers\"[" + std::to_string(i) + "]: ", l, error))
            return false;
        // Once a layer has notes, its own `length` no longer matters: the notes alone decide how
        // far it reaches.
        if (l.notes.empty())
            end = std::max(end, l.start + l.length);
        for (const Note& n : l.notes)
            end = std::max(end, l.start + n.at + n.length);
        out.layers.push_back(std::move(l));
    }
    // A loop's length is the designer's: its notes' tails wrap into its start rather than lengthen it.
    out.end = end;
    // The default for a description without "length": the ReadNumber call below overwrites it only
    // when the key is there.
    out.length = end;
    return ReadNumber(d, "length", 0.001, 60, out.length, "", error) &&
           ReadNumber(d, "gain", 0, 1, out.gain, "", error);
}

size_t FramesOf(const Description& d, int sampleRate)
{
    return static_cast<size_t>(std::llround(d.length * sampleRate));
}
} // namespace

bool MeasureSound(const std::string& descriptionJson, int sampleRate, size_t& frames, std::string& error)
{
    Description d;
    frames = 0;
    if (!ReadDescription(descriptionJson, d, error))
        return false;
    frames = FramesOf(d, sampleRate);
    return true;
}

bool SynthesiseSound(const std::string& descriptionJson, int sampleRate, Sound& sound, std::string& error)
{
    sound = Sound{};
    sound.sampleRate = sampleRate;
    Description d;
    if (!ReadDescription(descriptionJson, d, error))
        return false;
    const double end = d.end, gain = d.gain;
    const size_t count = FramesOf(d, sampleRate);
    // Room for tails beyond the length. The extra sample is needed because a tone's start and
    // length are rounded separately and can add up to one more than their rounded sum.
    std::vector<float> buffer(static_cast<size_t>(std::llround(std::max(end, d.length) * sampleRate)) + 1,
                              0.0f);
    // Starting from the same value in each call makes the noise repeatable. It must not be 0,
    // since xorshift would stay at 0 for good.
    uint32_t noise = 0x9E3779B9u;
    for (const Layer& l : d.layers)
    {
        if (l.notes.empty())
            RenderTone(l, l.start, l.length, l.freq, l.freqEnd, l.gain, sampleRate, noise, buffer);
        for (const Note& n : l.notes)
        {
            // Notes keep the layer's sweep as a ratio: with freq 440 and freqEnd 220, a note at
            // 880 Hz falls to 440. A value of -1 tells RenderTone to hold the pitch.
            const double sweep = l.freqEnd > 0 ? n.freq * l.freqEnd / l.freq : -1;
            RenderTone(l, l.start + n.at, n.length, n.freq, sweep, l.gain * n.gain, sampleRate, noise,
                       buffer);
        }
    }
    sound.samples.assign(count, 0.0f);
    // The modulo folds a tail back onto the start: with 88200 samples, buffer sample 90000 is
    // added to sample 1800. When the length is longer than the tones, the rest stays silent. The
    // sums are not clamped here, so overlapping layers can exceed 1.
    for (size_t i = 0; i < buffer.size(); ++i)
        sound.samples[i % count] += static_cast<float>(buffer[i] * gain);
    return true;
}
} // namespace platform
