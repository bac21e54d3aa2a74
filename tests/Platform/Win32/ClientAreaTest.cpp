// A 640 by 480 picture shown in a larger window: where it lies, and how the window's
// points and the cursor map back to the picture's.
#include "Platform/Win32/ClientArea.h"
#include "Platform/Win32/Cursor.h"
#include "support/GLTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(FitClientArea, KeepsThePicturesShapeAndCentresIt)
{
    struct Case {
        int windowWidth, windowHeight;
        Win32::ClientArea area;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},      // the window's own size
        {1024, 768, {0, 0, 1024, 768}},    // same shape: no bars
        {1280, 800, {106, 0, 1067, 800}},  // wide screen: bars left and right
        {800, 1000, {0, 200, 800, 600}},   // tall: bars above and below
    };
    for (const Case& c : cases) {
        Win32::ClientArea area = Win32::FitClientArea(640, 480, c.windowWidth, c.windowHeight);
        EXPECT_EQ(area.x, c.area.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(area.y, c.area.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(area.width, c.area.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(area.height, c.area.height) << c.windowWidth << "x" << c.windowHeight;
    }
}

class ClientAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        KeepMesaMapped();
        window = SDL_CreateWindow("area", 100, 50, 640, 480, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Win32::SetClientSize(window, 640, 480);
    }
    void TearDown() override
    {
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

TEST_F(ClientAreaTest, PointsOfAFullScreenWindowAreThePictures)
{
    SDL_SetWindowSize(window, 1280, 800);
    struct Case {
        int windowX, windowY, clientX, clientY;
    } cases[] = {
        {106, 0, 0, 0},        // the picture's top left corner
        {1172, 799, 639, 479}, // its bottom right
        {640, 400, 320, 240},  // the middle
        {50, 400, -34, 240},   // on the left bar: outside the picture
    };
    for (const Case& c : cases) {
        int x = c.windowX, y = c.windowY;
        Win32::WindowToClient(window, x, y);
        EXPECT_EQ(x, c.clientX) << c.windowX << "," << c.windowY;
        EXPECT_EQ(y, c.clientY) << c.windowX << "," << c.windowY;
    }
    int width = 0, height = 0;
    Win32::GetClientRect(window, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Through the screen and back, as the game world places and reads the cursor.
    for (auto [cx, cy] : {std::pair{0, 0}, std::pair{320, 288}, std::pair{639, 479}}) {
        int x = cx, y = cy;
        Win32::ClientToScreen(window, x, y);
        Win32::ScreenToClient(window, x, y);
        EXPECT_EQ(x, cx);
        EXPECT_EQ(y, cy);
    }
}

TEST_F(ClientAreaTest, AWindowOfThePicturesSizeMapsOneToOne)
{
    int x = 17, y = 453;
    Win32::WindowToClient(window, x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 453);
    Win32::ClientToWindow(window, x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 453);
}

} // namespace
