// Key events of the window system as the game's windows receive them: one keystroke a
// message, and a key held down marked as already down on every repeat after the first.
#include "Platform/MFC/Message.h"
#include "Platform/MFC/Window.h"
#include "Platform/Win32/User.h"
#include "support/GLTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_TRUE(window.CreateEx("keys", 640, 480)) << SDL_GetError();
        KeepMesaMapped();
    }
    void TearDown() override
    {
        window.DestroyWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Push(Uint32 type, SDL_Keycode key, bool repeat)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window.WindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::vector<MSG> Messages()
    {
        std::vector<MSG> messages;
        MSG message;
        while (SystemMessageQueue().Peek() && SystemMessageQueue().Get(message))
            messages.push_back(message);
        return messages;
    }

    CWnd window;
};

TEST_F(MessageQueueTest, AHeldKeyRepeatsMarkedAsAlreadyDown)
{
    Messages();
    Push(SDL_KEYDOWN, SDLK_ESCAPE, false);
    Push(SDL_KEYDOWN, SDLK_ESCAPE, true);
    Push(SDL_KEYDOWN, SDLK_ESCAPE, true);
    Push(SDL_KEYUP, SDLK_ESCAPE, false);
    std::vector<MSG> messages = Messages();
    ASSERT_EQ(messages.size(), 4u);
    struct Expected {
        unsigned message;
        bool wasDown;
    } expected[] = {{Win32::WM_KEYDOWN, false}, {Win32::WM_KEYDOWN, true}, {Win32::WM_KEYDOWN, true},
                    {Win32::WM_KEYUP, true}};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].window, &window);
        EXPECT_EQ(messages[i].message, expected[i].message);
        EXPECT_EQ(messages[i].wParam, Win32::VK_ESCAPE);
        // The repeat count in the low word, the flags in the high word as the window takes them.
        EXPECT_EQ(messages[i].lParam & 0xFFFF, 1);
        unsigned flags = static_cast<unsigned>((messages[i].lParam >> 16) & 0xFFFF);
        EXPECT_EQ((flags & Win32::KF_REPEAT) != 0, expected[i].wasDown);
    }
}

} // namespace
