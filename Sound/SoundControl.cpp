#include "Sound/SoundControl.h"

#include "Sound/SoundChannel.h"

namespace Sound {

CSoundControl::CSoundControl(std::unique_ptr<CAudioDevice> device) : device_(std::move(device)) {}

// OpenAL needs no window; it is kept only because the game hands it over.
void CSoundControl::Initialize(void* window, unsigned) { window_ = window; }

void CSoundControl::Release() { delete this; }

ISoundChannel* CSoundControl::CreateChannel() { return new CSoundChannel(*device_); }

} // namespace Sound
