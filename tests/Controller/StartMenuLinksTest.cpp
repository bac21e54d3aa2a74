// The start menu's two web links, with a stand-in desktop handler first on the search
// path: each hands its page to the handler and the menu stays.
#include "GameDataTree.h"

#include "Controller/ControllerWnd.h"
#include "Controller/States.h"
#include "LibTavirno/IniFile.h"
#include "Storage/StorageImplNoPack.h"
#include "support/GLTest.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Controller;

// A controller window whose Direct3D object comes from D3D8::CreateNullDirect3D.
class NullDeviceWnd : public CControllerWnd {
protected:
    IDirect3D8* CreateDirect3DObject() override { return D3D8::CreateNullDirect3D(); }
};

class StartMenuLinksTest : public ::testing::Test {
protected:
    // getenv returns null when PATH is unset, and a std::string cannot be built from null, hence
    // the empty fallback; the destructor puts the saved value back.
    StartMenuLinksTest() : previousPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ControllerFixtures::LinkGameDataTree(temp);
        KeepMesaMapped();
        previous = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(temp.Path() + "/data/"));
        Tavirno::CIniFile::GetInstance().Reset();
        // The handler writes the page it was given.
        std::string handler = temp.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + temp.File("page.tmp") +
                                                              "'\n/bin/mv '" + temp.File("page.tmp") + "' '" +
                                                              temp.File("page") + "'\n");
        // Sets the mode to owner read, write and execute only, so the script can be run.
        std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
        setenv("PATH", (temp.Path() + "/bin").c_str(), 1);
    }
    // The window is destroyed while the test's storage is still in place, before the previous
    // storage returns.
    ~StartMenuLinksTest() override
    {
        setenv("PATH", previousPath.c_str(), 1);
        window.reset();
        Storage::ReplaceStorage(std::move(previous));
        Tavirno::CIniFile::GetInstance().Reset();
    }
    // Polls up to 500 × 10 ms, about 5 s, because the file may appear after OnEvent returns. Gives
    // an empty string if it never comes, and deletes the file so the next call waits for a new
    // page.
    std::string OpenedPage()
    {
        std::string page = temp.File("page");
        for (int i = 0; i < 500 && !std::filesystem::exists(page); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = std::filesystem::exists(page) ? temp.Read("page") : "";
        std::filesystem::remove(page);
        return text;
    }

    TempDirectory temp;
    ScopedCurrentDirectory cwd{temp.Path()};
    std::string previousPath;
    std::unique_ptr<Storage::CStorage> previous;
    std::unique_ptr<NullDeviceWnd> window = std::make_unique<NullDeviceWnd>();
};

TEST_F(StartMenuLinksTest, EachLinkOpensItsPageAndTheMenuStays)
{
    window->Init(false);
    window->Frame(0);
    auto* menu = dynamic_cast<CStartMenuState*>(window->GetCurrentState());
    ASSERT_NE(menu, nullptr);
    menu->OnEvent(Tavirno::StartMenuOpenSite1);
    std::string maker = OpenedPage();
    menu->OnEvent(Tavirno::StartMenuOpenSite2);
    std::string sponsor = OpenedPage();
    // rfind from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(maker.rfind("http://", 0), 0u) << maker;
    EXPECT_EQ(sponsor.rfind("http://", 0), 0u) << sponsor;
    EXPECT_NE(maker, sponsor);
    window->Frame(0);
    EXPECT_EQ(window->GetCurrentState(), menu);
}

TEST_F(StartMenuLinksTest, WithoutAHandlerTheMenuSaysThePageDidNotOpen)
{
    // With no handler found, the test looks for the page's address on standard error, captured
    // around the event.
    setenv("PATH", (temp.Path() + "/none").c_str(), 1);
    setenv("PAVEK_NO_DIALOGS", "1", 1);
    window->Init(false);
    window->Frame(0);
    auto* menu = dynamic_cast<CStartMenuState*>(window->GetCurrentState());
    ASSERT_NE(menu, nullptr);
    testing::internal::CaptureStderr();
    menu->OnEvent(Tavirno::StartMenuOpenSite1);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("http://"), std::string::npos) << shown;
    window->Frame(0);
    EXPECT_EQ(window->GetCurrentState(), menu);
}

} // namespace
