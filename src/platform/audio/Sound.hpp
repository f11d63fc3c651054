// Sounds: mono PCM made at load by the synthesiser from a designer's JSON description.
//
// A description is a list of layers summed into one buffer. Each layer is one oscillator (sine,
// square, saw, triangle, noise) with its own start, length, gain, pitch sweep, ADSR envelope and
// one-pole low-pass filter. A layer may instead play `notes` (a melody: note names or Hz, each
// with its start and length), which is how the music and the fanfare are written. The square and
// saw are band-limited (polyBLEP), so high notes do not alias into whistles.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform
{
struct Sound
{
    std::vector<float> samples; // mono, at the mixer's rate
    int sampleRate = 44100;
    // The length of a sound not rendered (yet): a device that plays nothing needs no samples,
    // only how long each voice lasts.
    size_t unrenderedFrames = 0;
    size_t Frames() const { return samples.empty() ? unrenderedFrames : samples.size(); }
    bool Rendered() const { return !samples.empty(); }
    double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }
};

// Renders the JSON text of one sound's description. False, with `error` naming the field and what
// was expected, for a description that cannot be played; `sound` is left empty then.
bool SynthesiseSound(const std::string& descriptionJson, int sampleRate, Sound& sound, std::string& error);
// Reads and checks a description as SynthesiseSound does, without rendering it: the length in
// samples the rendered sound will have.
bool MeasureSound(const std::string& descriptionJson, int sampleRate, size_t& frames, std::string& error);

// "A4" is 440 Hz; sharps as "C#5", flats as "Bb3". Returns a negative value for a bad name.
double NoteFrequency(const std::string& name);
} // namespace platform
