#include "MemoryWave.h"
#include "Platform/Win32/Module.h"
#include "Sound/SoundInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// OpenAL reads its driver list when the library first opens a device; the library is loaded
// only here, so setting it first decides which device the control gets.
Win32::HMODULE LoadSoundLibrary(const char* drivers)
{
    setenv("ALSOFT_DRIVERS", drivers, 1);
    return Win32::LoadLibraryA(PAVEK_SOUND_LIBRARY);
}

TEST(SoundLibrary, ExportsTheThreeEntryPointsAndPlaysOnTheNullDevice)
{
    Win32::HMODULE module = LoadSoundLibrary("null");
    ASSERT_NE(module, nullptr);
    auto createControl = reinterpret_cast<CreateDirectSoundControlProc>(Win32::GetProcAddress(module, "CreateDirectSoundControl"));
    auto createWave = reinterpret_cast<CreateWaveDataFromFileProc>(Win32::GetProcAddress(module, "CreateWaveDataFromFile"));
    auto openStream = reinterpret_cast<OpenStreamProc>(Win32::GetProcAddress(module, "OpenStream"));
    ASSERT_NE(createControl, nullptr);
    ASSERT_NE(createWave, nullptr);
    ASSERT_NE(openStream, nullptr);
    EXPECT_EQ(createWave("GameData/SOUND/Shutter.wav"), nullptr);
    EXPECT_EQ(openStream("GameData/SOUND/Shutter.wav"), nullptr);

    ISoundControl* control = createControl();
    ASSERT_NE(control, nullptr);
    control->Initialize(nullptr, 0);
    ISoundChannel* channel = control->CreateChannel();
    int releases = 0;
    int handle = channel->Play(MonoTone(22050, 1, 440, false, &releases), 1);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(channel->IsPlaying(handle));
    EXPECT_TRUE(channel->Stop(handle));
    EXPECT_FALSE(channel->IsPlaying(handle));
    channel->Release();
    control->Release();
    EXPECT_TRUE(Win32::FreeLibrary(module));
}

} // namespace
