#pragma once
// Libraries loaded at run time. A library is named as the game names it ("Sound.dll"); the file
// loaded is the shared object "libSound.so" in the executable's directory, or in the directory
// the name gives.
#include <string>

namespace Win32 {

using HMODULE = void*;
using FARPROC = void (*)();

// Null when the library or one it needs cannot be loaded.
HMODULE LoadLibraryA(const char* fileName);
// Null when the module does not export the name.
FARPROC GetProcAddress(HMODULE module, const char* procName);
bool FreeLibrary(HMODULE module);

// The path of the shared object that stands for a library name.
std::string SharedObjectPath(const std::string& libraryName);

} // namespace Win32
