/*
 * Maps a library name the game uses to a shared object path, and wraps dlopen, dlsym and dlclose
 * under the game's names. LoadLibraryA sends the name through SharedObjectPath and then converts
 * it from code page 932 to UTF-8 before opening it. The handle it returns goes to GetProcAddress
 * and later to FreeLibrary.
 */
#include "Platform/Win32/Module.h"

#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/Kernel.h"

#include <dlfcn.h>

namespace Win32 {

std::string SharedObjectPath(const std::string& libraryName)
{
    std::string directory;
    std::string file;
    // A forward or a back slash separates directory from file; with neither, the executable's own
    // directory is used.
    std::size_t separator = libraryName.find_last_of("/\\");
    if (separator == std::string::npos) {
        std::string executable = GetModuleFileName();
        directory = executable.substr(0, executable.find_last_of('/'));
        file = libraryName;
    } else {
        directory = Cp932ReplaceChar(libraryName.substr(0, separator), '\\', '/');
        file = libraryName.substr(separator + 1);
    }
    const std::string suffix = ".dll";
    // Example: "Sound.DLL" matches ".dll" without regard to case and becomes "libSound.so". A name
    // of just ".dll" is no longer than the suffix and stays as it is.
    if (file.size() > suffix.size() && Cp932EqualNoCase(file.substr(file.size() - suffix.size()), suffix))
        file = "lib" + file.substr(0, file.size() - suffix.size()) + ".so";
    return directory + "/" + file;
}

HMODULE LoadLibraryA(const char* fileName)
{
    if (!fileName)
        return nullptr;
    std::string path = Cp932ToUtf8(SharedObjectPath(fileName));
    HMODULE module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        OutputDebugString(std::string("LoadLibrary: ") + dlerror() + "\n");
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    if (!module || !procName)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

bool FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

} // namespace Win32
