// Cost of mixing a frame of sound with every voice busy: 32 voices (spatial, pitched, looped) into
// one 60 Hz frame of 44.1 kHz stereo, the work the audio facility does at each render pass. The
// frame must stay well under 0.2 ms and allocate nothing.
#include "AllocationCounter.hpp"

#include "platform/audio/Mixer.hpp"
#include "platform/audio/Sound.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace platform;

void MixFullVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    constexpr int Rate = 44100;
    constexpr int FrameSamples = Rate / 60;
    Sound sound;
    sound.sampleRate = Rate;
    sound.samples.resize(Rate);
    for (size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = 0.3f * std::sin(0.05f * float(i));
    Mixer mixer(Rate, voices);
    for (int i = 0; i < voices; ++i)
    {
        VoiceParams p;
        p.loop = true;
        p.pitch = 0.8f + 0.02f * float(i);
        p.spatial = true;
        p.position = Vec3(float(i), 0, 10);
        p.volume = 0.5f;
        mixer.Play(sound, p);
    }
    std::vector<float> out(2 * FrameSamples);
    mixer.Mix(out.data(), FrameSamples);
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        mixer.Mix(out.data(), FrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocations_per_frame"] =
        double(bench::Allocations() - before) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["voices"] = mixer.ActiveVoices();
}
BENCHMARK(MixFullVoices)->Arg(32)->Unit(benchmark::kMicrosecond);
} // namespace
