// Where the mix goes. The audio facility mixes on the frame's thread (the browser has no other)
// and hands each block to its device:
//   - the OpenAL device keeps a short queue of streaming buffers full, so it asks for as many
//     frames as the queue has room for, whatever the frame time;
//   - the null device, for a machine without sound (a server, CI, --headless), asks for the
//     frame time's worth of samples and mixes nothing: voices still advance and end on time;
//   - the WAV device asks for the frame time's worth too and writes the mix to a file, so a
//     headless run at the fixed frame time gives the same file from the same seed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    virtual const char* Name() const = 0;
    // Whether blocks are heard or kept; a device that does neither lets the mixer skip the work.
    virtual bool WantsMix() const { return true; }
    // Stereo frames wanted now, `dt` seconds of frame time after the last call.
    virtual int FramesWanted(double dt) = 0;
    // `frames` interleaved stereo frames in -1..1.
    virtual void Submit(const float* stereo, int frames) = 0;
    // Pauses or resumes what is heard (a paused game keeps its voices where they are).
    virtual void SetPaused(bool /*paused*/) {}
};

// Counts frame time into samples, carrying the fraction, so a run's length in samples is exact.
class FrameClockDevice : public AudioDevice
{
public:
    explicit FrameClockDevice(int sampleRate) : sampleRate_(sampleRate) {}
    int FramesWanted(double dt) override;

protected:
    int sampleRate_;
    double owed_ = 0;
};

class NullAudioDevice final : public FrameClockDevice
{
public:
    using FrameClockDevice::FrameClockDevice;
    const char* Name() const override { return "null"; }
    bool WantsMix() const override { return false; }
    void Submit(const float*, int) override {}
};

// 16-bit stereo PCM. The header's sizes are written when the device is destroyed.
class WavAudioDevice final : public FrameClockDevice
{
public:
    // Null, with `error` saying why, when the file cannot be created.
    static std::unique_ptr<WavAudioDevice> Open(const std::string& path, int sampleRate, std::string& error);
    ~WavAudioDevice() override;
    const char* Name() const override { return "wav"; }
    void Submit(const float* stereo, int frames) override;
    uint64_t FramesWritten() const { return frames_; }

private:
    WavAudioDevice(std::FILE* file, int sampleRate) : FrameClockDevice(sampleRate), file_(file) {}
    void WriteHeader();
    std::FILE* file_;
    uint64_t frames_ = 0;
    int16_t block_[2 * 1024]{};
};

// OpenAL (OpenAL Soft on desktops, Emscripten's on the web): null, with `error`, when there is no
// device to open.
std::unique_ptr<AudioDevice> OpenOpenALDevice(int sampleRate, std::string& error);
} // namespace platform
