/*
 * Wraps one OpenAL device and its context. There are two ways to open one: the default output
 * device, or an OpenAL Soft loopback device that renders only when Render asks. Both open the
 * device, then create a context. If the context fails, the device is closed and null is returned.
 * The destructor releases the context, then the device, and MakeCurrent switches the process-wide
 * current context to this one.
 */
#include "Sound/AudioDevice.h"

#include "Platform/Win32/LibraryMessages.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

namespace Sound {

std::unique_ptr<CAudioDevice> CAudioDevice::OpenDefault()
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    {
        // The block limits toLog's lifetime to the device and context opening calls.
        Win32::CLibraryMessagesToLog toLog;
        device = alcOpenDevice(nullptr);
        if (device)
            context = alcCreateContext(device, nullptr);
    }
    if (!device)
        return nullptr;
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(device, context));
}

std::unique_ptr<CAudioDevice> CAudioDevice::OpenLoopback(int rate)
{
    // The extension is queried without a device, because the loopback function must be available
    // before any device exists.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        return nullptr;
    // Plain stereo without headphone filtering or limiting, so levels measure linearly.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(device, context));
}

CAudioDevice::~CAudioDevice()
{
    // Clears the current context first so this context is not current when it is destroyed.
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    // The context is destroyed before the device it was created on.
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void CAudioDevice::MakeCurrent()
{
    if (alcGetCurrentContext() != context_)
        alcMakeContextCurrent(context_);
}

std::vector<float> CAudioDevice::Render(int frames)
{
    // Two floats per frame: for example, 480 frames yields 960 interleaved left and right samples.
    std::vector<float> mix(static_cast<std::size_t>(frames) * 2);
    alcRenderSamplesSOFT(device_, mix.data(), frames);
    return mix;
}

} // namespace Sound
