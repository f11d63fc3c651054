// The one file that includes OpenAL. It uses only core OpenAL 1.1 and ALC calls, which both
// OpenAL Soft and Emscripten's browser OpenAL provide, and no thread: the frame's thread tops up
// a queue of streaming buffers on one source.
#include "platform/audio/AudioDevice.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
// 4 x 1024 frames at 44.1 kHz is 93 ms queued: enough to ride out a slow frame, short enough
// that a coin's sound is not heard late.
constexpr int BufferCount = 4;
constexpr int BufferFrames = 1024;

class OpenALDevice final : public AudioDevice
{
public:
    OpenALDevice(ALCdevice* device, ALCcontext* context, int sampleRate)
        : device_(device), context_(context), sampleRate_(sampleRate)
    {
        alGenSources(1, &source_);
        alGenBuffers(BufferCount, buffers_);
        for (int i = 0; i < BufferCount; ++i)
            free_[freeCount_++] = buffers_[i];
    }

    ~OpenALDevice() override
    {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(BufferCount, buffers_);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* Name() const override { return "openal"; }

    int FramesWanted(double) override
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && freeCount_ < BufferCount)
        {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            free_[freeCount_++] = b;
        }
        return freeCount_ * BufferFrames - pendingFrames_;
    }

    void Submit(const float* stereo, int frames) override
    {
        while (frames > 0 && freeCount_ > 0)
        {
            const int n = std::min(frames, BufferFrames - pendingFrames_);
            for (int i = 0; i < 2 * n; ++i)
                pending_[2 * pendingFrames_ + i] =
                    ALshort(std::lrint(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
            pendingFrames_ += n;
            stereo += 2 * n;
            frames -= n;
            if (pendingFrames_ == BufferFrames)
            {
                const ALuint b = free_[--freeCount_];
                alBufferData(b, AL_FORMAT_STEREO16, pending_, sizeof pending_, sampleRate_);
                alSourceQueueBuffers(source_, 1, &b);
                pendingFrames_ = 0;
            }
        }
        // Starts the source, and restarts it after an underrun (which stops it).
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && !paused_ && queued > 0)
            alSourcePlay(source_);
    }

    // Called every frame: only a change reaches OpenAL (playing a playing source restarts it).
    void SetPaused(bool paused) override
    {
        if (paused == paused_)
            return;
        paused_ = paused;
        if (paused)
            alSourcePause(source_);
        else
            alSourcePlay(source_);
    }

private:
    ALCdevice* device_;
    ALCcontext* context_;
    int sampleRate_;
    ALuint source_ = 0;
    ALuint buffers_[BufferCount]{};
    ALuint free_[BufferCount]{};
    int freeCount_ = 0;
    ALshort pending_[2 * BufferFrames]{};
    int pendingFrames_ = 0;
    bool paused_ = false;
};
} // namespace

std::unique_ptr<AudioDevice> OpenOpenALDevice(int sampleRate, std::string& error)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
    {
        error = "no sound device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context))
    {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device would not start";
        return nullptr;
    }
    return std::make_unique<OpenALDevice>(device, context, sampleRate);
}
} // namespace platform
