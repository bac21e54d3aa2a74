#pragma once
// The control object the library hands to the game: the owner of the audio device.
#include "Sound/AudioDevice.h"
#include "Sound/SoundInterface.h"

#include <memory>

namespace Sound {

class CSoundControl final : public ISoundControl {
public:
    explicit CSoundControl(std::unique_ptr<CAudioDevice> device);

    void Initialize(void* window, unsigned flags) override;
    void Release() override;
    ISoundChannel* CreateChannel() override;

private:
    ~CSoundControl() = default;
    std::unique_ptr<CAudioDevice> device_;
    void* window_ = nullptr;
};

} // namespace Sound
