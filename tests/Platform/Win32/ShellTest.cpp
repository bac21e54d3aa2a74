// The "open" verb through a stand-in desktop handler put first on the search path.
#include "Platform/Win32/Shell.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

class ShellTest : public ::testing::Test {
protected:
    ShellTest() : previousPath(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    ~ShellTest() override { setenv("PATH", previousPath.c_str(), 1); }

    // Only the test's own folder is searched: the real handler is never started.
    void UseHandlerFolder() { setenv("PATH", (temp.Path() + "/bin").c_str(), 1); }
    // An xdg-open that waits until the test goes on, then writes what it was given: a call
    // that waited for its handler would never see the "go".
    void InstallHandler()
    {
        std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\nfor i in $(seq 1 100); do [ -e '" + temp.File("go") +
                             "' ] && break; sleep 0.1; done\n[ -e '" + temp.File("go") +
                             "' ] || exit 1\nprintf '%s' \"$*\" > '" + temp.File("opened.tmp") + "'\nmv '" +
                             temp.File("opened.tmp") + "' '" + temp.File("opened") + "'\n";
        std::string path = temp.Write("bin/xdg-open", script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        UseHandlerFolder();
    }
    std::string WaitForOpened() const
    {
        temp.Write("go", "");
        for (int i = 0; i < 500 && !std::filesystem::exists(temp.File("opened")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(temp.File("opened")) ? temp.Read("opened") : "";
    }

    TempDirectory temp;
    std::string previousPath;
};

TEST_F(ShellTest, OpenHandsTheAddressToTheDesktopHandlerWithoutWaitingForIt)
{
    InstallHandler();
    EXPECT_GT(Win32::ShellExecute(nullptr, "open", "http://www.example.com/pavek/", "", "", Win32::SW_SHOWNORMAL),
              32);
    EXPECT_EQ(WaitForOpened(), "http://www.example.com/pavek/");
}

TEST_F(ShellTest, TextIsHandedOverAsUtf8)
{
    InstallHandler();
    EXPECT_GT(Win32::ShellExecute(nullptr, "Open", "http://example.com/表", "", "", Win32::SW_SHOWNORMAL), 32);
    EXPECT_EQ(WaitForOpened(), reinterpret_cast<const char*>(u8"http://example.com/表"));
}

TEST_F(ShellTest, WithoutAHandlerOrForAnotherVerbNothingStarts)
{
    UseHandlerFolder();
    EXPECT_EQ(Win32::ShellExecute(nullptr, "open", "http://www.example.com/", "", "", Win32::SW_SHOWNORMAL),
              Win32::SE_ERR_FNF);
    InstallHandler();
    EXPECT_EQ(Win32::ShellExecute(nullptr, "print", "http://www.example.com/", "", "", Win32::SW_SHOWNORMAL),
              Win32::SE_ERR_NOASSOC);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(temp.File("opened")));
}

} // namespace
