/*
 * Checks how library names map to shared-object paths, loading a probe library and finding its
 * export, and that missing libraries or null arguments give null or false instead of failing hard.
 */
#include "Platform/Win32/Kernel.h"
#include "Platform/Win32/Module.h"

#include <gtest/gtest.h>

using namespace Win32;

namespace {

// Keeps everything before the last '/', so the directory comes back without a trailing slash.
std::string ExecutableDirectory()
{
    std::string executable = GetModuleFileName();
    return executable.substr(0, executable.find_last_of('/'));
}

TEST(Module, MapsLibraryNamesToSharedObjects)
{
    // A bare name gets the lib prefix and .so and is placed beside the executable, whatever the
    // case of .dll. Backslashes become slashes and keep a relative folder, a .so path is left as
    // it is, and ".dll" with no stem is kept unchanged.
    struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"Sound.dll", ExecutableDirectory() + "/libSound.so"},
        {"Sound.DLL", ExecutableDirectory() + "/libSound.so"},
        {"plugins\\Sound.dll", "plugins/libSound.so"},
        {"/opt/pavek/libSound.so", "/opt/pavek/libSound.so"},
        {".dll", ExecutableDirectory() + "/.dll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedObjectPath(c.name), c.path) << c.name;
}

TEST(Module, LoadsFromTheExecutableDirectoryAndFindsExports)
{
    // The name resolves to libLoaderProbe.so beside the test executable, whose export answers 42.
    HMODULE module = LoadLibraryA("LoaderProbe.dll");
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "LoaderProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Module, AMissingLibraryGivesNull)
{
    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    // A null name gives null instead of being dereferenced.
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "LoaderProbeAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

} // namespace
