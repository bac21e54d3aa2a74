#pragma once
// An OpenAL device with its context. The game opens the default device; tests open a loopback
// device and render its mix into memory.
#include <AL/alc.h>

#include <memory>
#include <vector>

namespace Sound {

class CAudioDevice {
public:
    // Null when no device can be opened (no sound card): the game then runs silent.
    static std::unique_ptr<CAudioDevice> OpenDefault();
    // Mixes into memory as interleaved stereo floats at the given rate, only when rendered.
    static std::unique_ptr<CAudioDevice> OpenLoopback(int rate);
    ~CAudioDevice();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // OpenAL calls go to the current context; every operation makes its device's current.
    void MakeCurrent();
    // Loopback only: the next frames of the mix, two floats per frame.
    std::vector<float> Render(int frames);

private:
    CAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ALCdevice* device_;
    ALCcontext* context_;
};

} // namespace Sound
