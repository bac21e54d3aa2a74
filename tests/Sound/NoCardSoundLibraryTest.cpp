// The library on ALSA asked for a sound card that is not there, as on a machine without
// one: ALSA and OpenAL complain, into the program's log and not onto the terminal.
#include "LoadSoundLibrary.h"
#include "Platform/Win32/Module.h"
#include "Sound/SoundInterface.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LogPath()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0) + ".log";
}

TEST(SoundLibrary, WithoutASoundCardTheLibrariesComplainIntoTheLog)
{
    TempDirectory temp;
    // OpenAL reads its settings when it first opens a device, once a process.
    setenv("ALSOFT_CONF", temp.Write("alsoft.conf", "[alsa]\ndevice = pavek-no-such-card\n").c_str(), 1);
    unsetenv("ALSOFT_LOGFILE");
    unsetenv("ALSOFT_LOGLEVEL");
    std::string before = ReadAll(LogPath());

    // What reaches the terminal goes to a file for the time of the call.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int terminal = open(temp.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(terminal, 0);
    dup2(terminal, STDERR_FILENO);
    Win32::HMODULE module = LoadSoundLibrary("alsa");
    auto createControl = module ? reinterpret_cast<CreateDirectSoundControlProc>(
                                      Win32::GetProcAddress(module, "CreateDirectSoundControl"))
                                : nullptr;
    ISoundControl* control = createControl ? createControl() : nullptr;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(terminal);

    ASSERT_NE(createControl, nullptr);
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(temp.Read("stderr.txt"), "");
    std::string log = ReadAll(LogPath());
    ASSERT_GE(log.size(), before.size());
    std::string added = log.substr(before.size());
    EXPECT_NE(added.find("(WARN ) ALSA lib"), std::string::npos) << added;
    EXPECT_NE(added.find("(WARN ) AL lib"), std::string::npos) << added;
    EXPECT_NE(added.find("pavek-no-such-card"), std::string::npos) << added;
    EXPECT_TRUE(Win32::FreeLibrary(module));
}

} // namespace
