// The program's own cursors and icon, and the window system's cursor set from them on an
// offscreen display.
#include "Platform/GDI/Gdi.h"
#include "Platform/MFC/IconSurface.h"
#include "Platform/MFC/Resources.h"
#include "Platform/MFC/Window.h"
#include "support/GLTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// One resource to check: its number, whether it is loaded as a cursor or an icon, and the hot spot
// it should have.
struct PictureCase {
    unsigned id;
    bool cursor;
    Win32::DWORD hotX, hotY;
};

// Chooses the loader by kind, because loading a number with the wrong one gives null.
Win32::HICON Load(const PictureCase& c) { return c.cursor ? Win32::LoadCursor(c.id) : Win32::LoadIcon(c.id); }

// The pixels as the window system gets them, 0xAARRGGBB.
std::uint32_t Pixel(SDL_Surface* surface, int x, int y)
{
    // Steps pitch bytes per row rather than width times four, since surface rows can be padded. It
    // reads each pixel as one 32-bit word.
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch)[x];
}

// Two cursors, one with its hot spot five pixels in from the left, and the icon, whose hot spot is
// 0,0.
const PictureCase Pictures[] = {{104, true, 0, 0}, {105, true, 5, 0}, {128, false, 0, 0}};

TEST(ResourcesTest, EachPictureIsA32SquareOpaqueAtItsHotSpotAndClearInTheFarCorner)
{
    for (const PictureCase& c : Pictures) {
        SCOPED_TRACE(c.id);
        Win32::HICON icon = Load(c);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, Load(c)); // shared, made once
        Win32::ICONINFO info{};
        ASSERT_TRUE(Win32::GetIconInfo(icon, &info));
        EXPECT_EQ(info.fIcon != 0, !c.cursor);
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        Win32::BITMAP mask{}, color{};
        ASSERT_TRUE(Win32::GetObjectA(info.hbmMask, sizeof mask, &mask));
        ASSERT_TRUE(Win32::GetObjectA(info.hbmColor, sizeof color, &color));
        EXPECT_EQ(mask.bmWidth, 32);
        EXPECT_EQ(mask.bmHeight, 32);
        EXPECT_EQ(color.bmWidth, 32);
        EXPECT_EQ(color.bmHeight, 32);
        // The two bitmaps GetIconInfo filled in belong to the caller, so they are deleted here.
        Win32::DeleteObject(info.hbmMask);
        Win32::DeleteObject(info.hbmColor);

        // The hot spot starts at -1, so a call that never writes it fails the check.
        int hotX = -1, hotY = -1;
        SDL_Surface* surface = Win32::CreateIconSurface(icon, &hotX, &hotY);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(hotX, static_cast<int>(c.hotX));
        EXPECT_EQ(hotY, static_cast<int>(c.hotY));
        if (c.cursor) {
            EXPECT_EQ(Pixel(surface, hotX, hotY), 0xFF000000u); // the outline's tip
        }
        // The bottom-right pixel is fully transparent, alpha included, in every picture.
        EXPECT_EQ(Pixel(surface, 31, 31), 0u);
        SDL_FreeSurface(surface);
    }
}

// Row 2 reads black, white, black, then transparent from the left edge: an outline, one pixel of
// fill, the outline again, then background.
TEST(ResourcesTest, TheArrowIsOutlinedInBlackAndFilledWithWhite)
{
    int hotX = 0, hotY = 0;
    SDL_Surface* surface = Win32::CreateIconSurface(Win32::LoadCursor(104), &hotX, &hotY);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Pixel(surface, 0, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(surface, 1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(surface, 2, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(surface, 3, 2), 0u);
    SDL_FreeSurface(surface);
}

// Cursor numbers loaded as icons give null, and so does the reverse; 0 and 129 give null too, and
// a null handle makes no surface.
TEST(ResourcesTest, UnknownNumbersAndTheWrongKindGiveNothing)
{
    EXPECT_EQ(Win32::LoadCursor(128), nullptr);
    EXPECT_EQ(Win32::LoadIcon(104), nullptr);
    EXPECT_EQ(Win32::LoadCursor(0), nullptr);
    EXPECT_EQ(Win32::LoadIcon(129), nullptr);
    int hotX = 0, hotY = 0;
    EXPECT_EQ(Win32::CreateIconSurface(nullptr, &hotX, &hotY), nullptr);
}

class SystemCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        KeepMesaMapped();
        ASSERT_TRUE(window.CreateEx("cursor", 64, 48)) << SDL_GetError();
        window.ShowWindow(true);
    }
    // Clears the cursor after each test so the next one starts with none.
    void TearDown() override { Win32::SetCursor(nullptr); }
    CWnd window;
};

// The offscreen display makes no cursor pictures: what shows is the handle and the visibility.
TEST_F(SystemCursorTest, AGameCursorReplacesTheSystemOneAndNullHidesIt)
{
    // Clears the cursor first, so the first SetCursor returns null as the previous handle.
    Win32::SetCursor(nullptr);
    // SetCursor returns the previous handle, and loading the same number again yields the same
    // handle, so these comparisons hold.
    EXPECT_EQ(Win32::SetCursor(Win32::LoadCursor(104)), nullptr);
    EXPECT_EQ(Win32::GetCursor(), Win32::LoadCursor(104));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    EXPECT_EQ(Win32::SetCursor(Win32::LoadCursor(105)), Win32::LoadCursor(104));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    EXPECT_EQ(Win32::SetCursor(nullptr), Win32::LoadCursor(105));
    EXPECT_EQ(Win32::GetCursor(), nullptr);
    // A null cursor hides SDL's cursor; a game cursor shows it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SystemCursorTest, TheWindowTakesTheProgramIcon)
{
    // The offscreen display keeps no icon to read back: this shows the call is safe.
    window.SetIcon(Win32::LoadIcon(128));
    // Null after a real icon is accepted too, and the window stays visible.
    window.SetIcon(nullptr);
    EXPECT_TRUE(window.IsWindowVisible());
}

} // namespace
