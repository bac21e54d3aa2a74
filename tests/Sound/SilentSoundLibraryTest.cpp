/*
 * Loads the sound library with an OpenAL driver list naming no real driver and checks that it
 * still loads and exports its factory, which then returns no control.
 */
#include "LoadSoundLibrary.h"
#include "Platform/Win32/Module.h"
#include "Sound/SoundInterface.h"

#include <gtest/gtest.h>

namespace {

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
