/*
 * Serves PCM bytes held in memory through the wave data interface, for feeding the sound library
 * in tests. The public valid and readFails switches let a test force failures, and each Release
 * bumps a caller's counter before deleting the object. Because the destructor is private, an
 * instance must be made with new and ended only through Release, as MonoTone does.
 */
#pragma once
// Wave data over bytes in memory that counts its releases, for what the sound library plays.
#include "WaveData/IWaveData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

class MemoryWave final : public IWaveData {
public:
    MemoryWave(Win32::WAVEFORMATEX format, std::string bytes, int* releases)
        : format_(format), bytes_(std::move(bytes)), releases_(releases)
    {
    }

    bool IsValid() override { return valid; }
    int GetDataSize() override { return static_cast<int>(bytes_.size()); }
    const Win32::WAVEFORMATEX* GetFormat() override { return &format_; }
    bool Read(int offset, int length, void* destination) override
    {
        // A read past the end fails: with 100 bytes, offset 90 and length 20 reach 110.
        if (readFails || offset < 0 || length < 0 || static_cast<std::size_t>(offset + length) > bytes_.size())
            return false;
        std::memcpy(destination, bytes_.data() + offset, static_cast<std::size_t>(length));
        return true;
    }
    void Release() override
    {
        if (releases_)
            ++*releases_;
        delete this;
    }

    bool valid = true;
    bool readFails = false;

private:
    ~MemoryWave() = default;
    Win32::WAVEFORMATEX format_;
    std::string bytes_;
    int* releases_;
};

inline Win32::WAVEFORMATEX PcmFormat(int channels, int rate, int bits)
{
    Win32::WAVEFORMATEX format{};
    format.wFormatTag = Win32::WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = static_cast<std::uint32_t>(rate);
    format.wBitsPerSample = static_cast<std::uint16_t>(bits);
    // For mono 16-bit at 44100, each frame is 2 bytes and 88200 bytes pass per second.
    format.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = static_cast<std::uint32_t>(rate * channels * bits / 8);
    format.cbSize = 18;
    return format;
}

// Mono 16-bit samples of a periodic wave; square when square is set, else sine.
inline std::string Tone16(int rate, double seconds, double frequency, double amplitude, bool square)
{
    // The frame count is truncated: 44100 times 0.5 seconds gives 22050 frames.
    auto frames = static_cast<int>(rate * seconds);
    std::string bytes;
    for (int i = 0; i < frames; ++i) {
        double phase = std::sin(2 * std::numbers::pi * frequency * i / rate);
        double value = square ? (phase >= 0 ? amplitude : -amplitude) : amplitude * phase;
        // At amplitude 0.25 the peak is 8192; the low byte is written first.
        auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
        bytes += static_cast<char>(sample & 0xFF);
        bytes += static_cast<char>((sample >> 8) & 0xFF);
    }
    return bytes;
}

inline IWaveData* MonoTone(int rate, double seconds, double frequency, bool square, int* releases = nullptr)
{
    return new MemoryWave(PcmFormat(1, rate, 16), Tone16(rate, seconds, frequency, 0.25, square), releases);
}
