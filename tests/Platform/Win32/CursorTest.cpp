// The cursor on an offscreen window placed away from the screen's corner: screen
// coordinates are the window's position plus the point inside it.
#include "Platform/Win32/Cursor.h"
#include "Platform/Win32/ClientArea.h"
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

// The picture shown larger (full screen): the game places and reads the cursor in picture
// points through the screen, and SDL takes and gives it in the window's own pixels.
TEST_F(CursorPositionTest, APictureShownLargerPlacesAndReadsTheCursorWhereThePictureShowsIt)
{
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    Win32::SetClientSize(window, 640, 480);
    struct Point {
        int x, y;
    };
    struct Case {
        const char* name;
        int width, height;
        Point neutral; // window pixel showing the picture's point 320, 288
        Point window, picture; // a window pixel and the picture point it shows
    } cases[] = {
        {"scale 2", 1280, 960, {641, 577}, {100, 50}, {50, 25}},
        {"scale 5/3 with bars", 1280, 800, {640, 480}, {106, 0}, {0, 0}},
        {"scale 5/3 with bars, far corner", 1280, 800, {640, 480}, {1172, 799}, {639, 479}},
        {"1:1", 640, 480, {320, 288}, {17, 453}, {17, 453}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(window, c.width, c.height);
        // Picture to screen to the cursor: where the run puts its neutral point.
        int x = 320;
        int y = 288;
        Win32::ClientToScreen(window, x, y);
        ASSERT_TRUE(Win32::SetCursorPos(x, y));
        int inside = 0;
        int insideY = 0;
        SDL_GetMouseState(&inside, &insideY);
        EXPECT_EQ(inside, c.neutral.x);
        EXPECT_EQ(insideY, c.neutral.y);
        ASSERT_TRUE(Win32::GetCursorPos(x, y));
        Win32::ScreenToClient(window, x, y);
        EXPECT_EQ(x, 320);
        EXPECT_EQ(y, 288);
        // The cursor moved by the player, read back as a picture point.
        SDL_WarpMouseInWindow(window, c.window.x, c.window.y);
        ASSERT_TRUE(Win32::GetCursorPos(x, y));
        EXPECT_EQ(x, 120 + c.window.x);
        EXPECT_EQ(y, 70 + c.window.y);
        Win32::ScreenToClient(window, x, y);
        EXPECT_EQ(x, c.picture.x);
        EXPECT_EQ(y, c.picture.y);
    }
}

TEST_F(CursorPositionTest, NothingIsHeldWhenNoInputCame)
{
    const int keys[] = {Win32::VK_LBUTTON, Win32::VK_RBUTTON, Win32::VK_MBUTTON, Win32::VK_SHIFT, Win32::VK_NUMPAD5,
                        Win32::VK_ADD, 'A', '1', 0xFF};
    for (int key : keys)
        EXPECT_EQ(Win32::GetAsyncKeyState(key), 0) << key;
}

} // namespace
