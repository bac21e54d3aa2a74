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

TEST(SoundLibrary, WithoutADeviceThereIsNoControl)
{
    Win32::HMODULE module = LoadSoundLibrary("no-such-driver");
    ASSERT_NE(module, nullptr) << "the library loads all the same";
    auto createControl = reinterpret_cast<CreateDirectSoundControlProc>(Win32::GetProcAddress(module, "CreateDirectSoundControl"));
    ASSERT_NE(createControl, nullptr);
    EXPECT_EQ(createControl(), nullptr);
    EXPECT_TRUE(Win32::FreeLibrary(module));
}

} // namespace
