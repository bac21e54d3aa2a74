// The cursor on an offscreen window placed away from the screen's corner: screen
// coordinates are the window's position plus the point inside it.
#include "Platform/Win32/Cursor.h"
#include "Platform/Win32/User.h"
#include "support/GLTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class CursorPositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        KeepMesaMapped();
        window = SDL_CreateWindow("cursor", 120, 70, 640, 480, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

TEST_F(CursorPositionTest, ClientAndScreenPointsDifferByTheWindowPosition)
{
    int width = 0;
    int height = 0;
    Win32::GetClientRect(window, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    int x = 10;
    int y = 20;
    Win32::ClientToScreen(window, x, y);
    EXPECT_EQ(x, 130);
    EXPECT_EQ(y, 90);
    Win32::ScreenToClient(window, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(CursorPositionTest, SetCursorPosMovesTheCursorInsideTheWindowAndGetCursorPosReadsItBack)
{
    // Offscreen windows never get the mouse or the keyboard: the drawing window stands in.
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    ASSERT_TRUE(Win32::SetCursorPos(120 + 320, 70 + 288));
    int inside = 0;
    int insideY = 0;
    SDL_GetMouseState(&inside, &insideY);
    EXPECT_EQ(inside, 320);
    EXPECT_EQ(insideY, 288);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(Win32::GetCursorPos(x, y));
    EXPECT_EQ(x, 440);
    EXPECT_EQ(y, 358);
}

TEST_F(CursorPositionTest, NothingIsHeldWhenNoInputCame)
{
    const int keys[] = {Win32::VK_LBUTTON, Win32::VK_RBUTTON, Win32::VK_MBUTTON, Win32::VK_SHIFT, Win32::VK_NUMPAD5,
                        Win32::VK_ADD, 'A', '1', 0xFF};
    for (int key : keys)
        EXPECT_EQ(Win32::GetAsyncKeyState(key), 0) << key;
}

} // namespace
