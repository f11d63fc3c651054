#include "platform/audio/AudioDevice.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform
{
namespace
{
// The longest frame that is heard in full. Any frame a player's machine makes is far shorter; a
// script's frame of days would otherwise ask for more samples than an int counts (and hours of
// mixing), so the rest of such a frame passes in silence.
constexpr double MaxHeardFrameSeconds = 1.0;
} // namespace

int FrameClockDevice::FramesWanted(double dt)
{
    owed_ += (dt > 0 ? std::min(dt, MaxHeardFrameSeconds) : 0.0) * sampleRate_;
    const double whole = std::floor(owed_ + 1e-6);
    owed_ -= whole;
    if (owed_ < 0)
        owed_ = 0;
    return int(whole);
}

std::unique_ptr<WavAudioDevice> WavAudioDevice::Open(const std::string& path, int sampleRate,
                                                     std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        error = "cannot write the sound to \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<WavAudioDevice> device(new WavAudioDevice(file, sampleRate));
    device->WriteHeader();
    return device;
}

WavAudioDevice::~WavAudioDevice()
{
    std::fseek(file_, 0, SEEK_SET);
    WriteHeader();
    std::fclose(file_);
}

namespace
{
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
} // namespace

void WavAudioDevice::WriteHeader()
{
    const uint32_t dataBytes = uint32_t(std::min<uint64_t>(frames_ * 4, 0xFFFFFFFFu - 36));
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1); // PCM
    Put16(h + 22, 2);
    Put32(h + 24, uint32_t(sampleRate_));
    Put32(h + 28, uint32_t(sampleRate_) * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    std::fwrite(h, 1, sizeof h, file_);
}

void WavAudioDevice::Submit(const float* stereo, int frames)
{
    while (frames > 0)
    {
        const int n = std::min(frames, 1024);
        for (int i = 0; i < 2 * n; ++i)
            block_[i] = int16_t(std::lrint(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
        std::fwrite(block_, sizeof(int16_t), size_t(2 * n), file_);
        frames_ += uint64_t(n);
        stereo += 2 * n;
        frames -= n;
    }
}
} // namespace platform
