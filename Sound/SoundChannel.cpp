/*
 * Plays wave data through OpenAL sources on one CAudioDevice. Every sound is one buffer plus one
 * source, kept in sounds_ under a positive integer handle; 0 means failure. Every public method
 * calls Enter first. Enter makes the device's context current and frees sounds started by Play
 * once they have stopped. Sounds from CreateSound stay until ReleaseSound or destruction. A
 * sound's effective gain is its own gain multiplied by the channel gain, so changing either one
 * re-applies the product.
 */
#include "Sound/SoundChannel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace Sound {

namespace {

// Handles of every channel come from one counter, so none is ever handed out twice.
int NextHandle()
{
    // Function-local static, so all channels in the process share this counter.
    static std::atomic<int> counter{0};
    // Skips zero and negative values, since 0 is the failure result of Load and Play.
    int handle;
    do
        handle = ++counter;
    while (handle <= 0);
    return handle;
}

ALenum BufferFormat(int channels, int bits)
{
    // Callers pass only 1 or 2 channels and 8 or 16 bits. Any channel count other than 1 maps to
    // stereo, and any bit depth other than 8 maps to 16.
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

ALint SourceState(ALuint source)
{
    // Starts as AL_STOPPED, which is returned if the query leaves the value unwritten.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// OpenAL Soft plays pitches up to this factor.
constexpr float MaxPitch = 255;

} // namespace

CSoundChannel::CSoundChannel(CAudioDevice& device) : device_(device) {}

CSoundChannel::~CSoundChannel()
{
    // OpenAL calls act on the current context, so this one is made current before its sources are
    // deleted.
    device_.MakeCurrent();
    for (auto& [handle, sound] : sounds_)
        Free(sound);
}

void CSoundChannel::Release() { delete this; }

float CSoundChannel::VolumeToGain(int volume)
{
    // Treats volume as hundredths of a decibel. -2000 gives 10^-1 = 0.1 and 0 gives 1. Positive
    // values are clamped to 1, and -10000 or less is silent.
    if (volume <= -10000)
        return 0;
    return std::min(1.0f, static_cast<float>(std::pow(10.0, volume / 2000.0)));
}

void CSoundChannel::Enter()
{
    device_.MakeCurrent();
    // Erase returns the next iterator, so removing entries during the loop is valid. Sounds that
    // are looping or were created with CreateSound are never freed here.
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        if (it->second.freeWhenStopped && SourceState(it->second.source) == AL_STOPPED) {
            Free(it->second);
            it = sounds_.erase(it);
        } else {
            ++it;
        }
    }
}

CSoundChannel::SSound* CSoundChannel::Find(int handle)
{
    auto it = sounds_.find(handle);
    return it == sounds_.end() ? nullptr : &it->second;
}

void CSoundChannel::Free(SSound& sound)
{
    alSourceStop(sound.source);
    alDeleteSources(1, &sound.source);
    alDeleteBuffers(1, &sound.buffer);
}

void CSoundChannel::ApplyGain(const SSound& sound) const
{
    alSourcef(sound.source, AL_GAIN, sound.gain * channelGain_);
}

int CSoundChannel::Load(IWaveData* wave)
{
    if (!wave)
        return 0;
    // Load takes over the caller's reference: every non-null wave is released, whether or not it
    // loads.
    const Win32::WAVEFORMATEX* format = wave->GetFormat();
    const int size = wave->GetDataSize();
    const bool playable = wave->IsValid() && format && format->wFormatTag == Win32::WAVE_FORMAT_PCM
        && (format->nChannels == 1 || format->nChannels == 2)
        && (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) && format->nSamplesPerSec > 0;
    // Stays 1 when the format is unplayable, which avoids dividing by zero below. Example: stereo
    // 16-bit gives 4 bytes per frame.
    const int frameSize = playable ? format->nChannels * format->wBitsPerSample / 8 : 1;
    // OpenAL takes whole sample frames only.
    const int usable = size - size % frameSize;
    std::vector<unsigned char> pcm(playable ? static_cast<std::size_t>(std::max(usable, 0)) : 0);
    const bool read = playable && usable > 0 && wave->Read(0, usable, pcm.data());
    const int rate = playable ? static_cast<int>(format->nSamplesPerSec) : 0;
    const ALenum bufferFormat = playable ? BufferFormat(format->nChannels, format->wBitsPerSample) : 0;
    wave->Release();
    if (!read)
        return 0;

    SSound sound;
    sound.rate = rate;
    // Rate and frequency start equal, which makes the pitch 1.
    sound.frequency = rate;
    // Clears any earlier error so the check below sees only this sequence.
    alGetError();
    alGenBuffers(1, &sound.buffer);
    alBufferData(sound.buffer, bufferFormat, pcm.data(), usable, rate);
    alGenSources(1, &sound.source);
    alSourcei(sound.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
    // Heard as it is, wherever the listener stands.
    alSourcei(sound.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(sound.source, AL_POSITION, 0, 0, 0);
    if (alGetError() != AL_NO_ERROR) {
        Free(sound);
        return 0;
    }
    ApplyGain(sound);
    // Handles are assigned only after every OpenAL step has succeeded, so a failed load never
    // takes a handle.
    int handle = NextHandle();
    sounds_.emplace(handle, sound);
    return handle;
}

int CSoundChannel::Play(IWaveData* wave, int loop)
{
    Enter();
    int handle = Load(wave);
    SSound* sound = Find(handle);
    if (!sound)
        return 0;
    // Marks the sound for Enter or Stop to free once it has stopped. A looping sound never stops
    // on its own, so it leaves only through Stop.
    sound->freeWhenStopped = true;
    alSourcei(sound->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(sound->source);
    return handle;
}

int CSoundChannel::CreateSound(IWaveData* wave, int)
{
    Enter();
    // The second argument is ignored. The sound stays loaded, ready for repeated PlayHandle calls.
    return Load(wave);
}

bool CSoundChannel::PlayHandle(int handle, unsigned char loop)
{
    Enter();
    SSound* sound = Find(handle);
    if (!sound)
        return false;
    alSourcei(sound->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Rewinding restarts from the beginning, even if the sound is already playing.
    alSourceRewind(sound->source);
    alSourcePlay(sound->source);
    return true;
}

bool CSoundChannel::Stop(int handle)
{
    Enter();
    auto it = sounds_.find(handle);
    if (it == sounds_.end())
        return false;
    alSourceStop(it->second.source);
    // A played sound has no other way out: music stopped for the next piece is freed here.
    if (it->second.freeWhenStopped) {
        Free(it->second);
        sounds_.erase(it);
    }
    return true;
}

bool CSoundChannel::ReleaseSound(int handle)
{
    Enter();
    auto it = sounds_.find(handle);
    if (it == sounds_.end())
        return false;
    Free(it->second);
    sounds_.erase(it);
    return true;
}

bool CSoundChannel::SetVolume(int handle, int volume)
{
    Enter();
    SSound* sound = Find(handle);
    if (!sound)
        return false;
    // Example: volume -2000 with a channel gain of 0.5 gives a source gain of 0.1 × 0.5 = 0.05.
    sound->gain = VolumeToGain(volume);
    ApplyGain(*sound);
    return true;
}

void CSoundChannel::SetChannelVolume(int volume)
{
    Enter();
    channelGain_ = VolumeToGain(volume);
    for (const auto& [handle, sound] : sounds_)
        ApplyGain(sound);
}

int CSoundChannel::GetFrequency(int handle)
{
    Enter();
    SSound* sound = Find(handle);
    return sound ? sound->frequency : 0;
}

bool CSoundChannel::SetFrequency(int handle, int frequency)
{
    Enter();
    SSound* sound = Find(handle);
    // Rejects frequencies of zero or below, which would make the pitch zero or negative.
    if (!sound || frequency <= 0)
        return false;
    // The requested frequency is stored unclamped, so GetFrequency returns it even when the pitch
    // is limited.
    sound->frequency = frequency;
    // Pitch is the requested frequency divided by the source rate. Example: at a 22050 rate, 44100
    // gives pitch 2.
    alSourcef(sound->source, AL_PITCH, std::min(MaxPitch, static_cast<float>(frequency) / static_cast<float>(sound->rate)));
    return true;
}

int CSoundChannel::IsPlaying(int handle)
{
    Enter();
    // A played sound that has already stopped was freed by Enter, so it is not found and the
    // result is 0.
    SSound* sound = Find(handle);
    if (!sound)
        return 0;
    // Returns 1 only in the playing state: paused, stopped and rewound sources all give 0.
    return SourceState(sound->source) == AL_PLAYING;
}

} // namespace Sound
