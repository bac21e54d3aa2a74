// The library's entry points, the only names it exports.
#include "Sound/SoundControl.h"

#include <exception>

// Makes the function names unmangled and visible from the shared library.
#define SOUND_EXPORT extern "C" __attribute__((visibility("default")))

SOUND_EXPORT ISoundControl* CreateDirectSoundControl()
{
    // Returns null on a missing device or a thrown exception, so no C++ exception crosses the
    // exported boundary.
    try {
        auto device = Sound::CAudioDevice::OpenDefault();
        return device ? new Sound::CSoundControl(std::move(device)) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

SOUND_EXPORT IWaveData* CreateWaveDataFromFile(const char*) { return nullptr; }

SOUND_EXPORT Com::IStream* OpenStream(const char*) { return nullptr; }
