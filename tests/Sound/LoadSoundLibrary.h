#pragma once
// The sound library as the game loads it, on the OpenAL drivers given.
#include "Platform/Win32/Module.h"

#include <cstdlib>

// OpenAL reads its driver list when the library first opens a device; the library is loaded
// only here, so setting it first decides which device the control gets.
inline Win32::HMODULE LoadSoundLibrary(const char* drivers)
{
    setenv("ALSOFT_DRIVERS", drivers, 1);
    return Win32::LoadLibraryA(PAVEK_SOUND_LIBRARY);
}
