// The message queue over SDL's event queue: events are turned into window
// messages for the window they belong to; posted messages ride on user events.
#include "Platform/MFC/Message.h"
#include "Platform/MFC/Window.h"
#include "Platform/UrlMon/UrlMon.h"
#include "Platform/Win32/ClientArea.h"
#include "Platform/Win32/CodePage.h"

#include <SDL.h>
#include <csignal>
#include <cstdint>
#include <deque>

namespace {

using namespace Win32;

unsigned VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<unsigned>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<unsigned>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<unsigned>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD1 + static_cast<unsigned>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
    }
}

WPARAM MouseKeyFlags(Uint32 buttons)
{
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    return flags;
}

unsigned ButtonMessage(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return WM_NULL;
    }
}

class SdlMessageQueue final : public IMessageQueue {
public:
    SdlMessageQueue()
    {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        postedEvent_ = SDL_RegisterEvents(1);
    }

    bool Peek() override
    {
        Fill(false);
        return quit_ || !messages_.empty();
    }

    bool Get(MSG& message) override
    {
        while (!quit_ && messages_.empty())
            Fill(true);
        if (messages_.empty())
            return false;
        message = messages_.front();
        messages_.pop_front();
        return true;
    }

    void Post(const MSG& message) override
    {
        SDL_Event event{};
        event.type = postedEvent_;
        event.user.windowID = message.window ? message.window->WindowId() : 0;
        event.user.code = static_cast<Sint32>(message.message);
        event.user.data1 = reinterpret_cast<void*>(message.wParam);
        event.user.data2 = reinterpret_cast<void*>(message.lParam);
        SDL_PushEvent(&event);
    }

    void PostQuit() override { quit_ = true; }

private:
    // Moves waiting events into the message list; with wait, blocks for one event first.
    // URL bindings advance here, so their notifications come on this thread, from the loop;
    // while any run, the wait lasts at most 10 ms so that they keep moving.
    void Fill(bool wait)
    {
        bool bindings = UrlMon::PumpBindings();
        SDL_Event event;
        if (wait && !quit_) {
            if (bindings ? SDL_WaitEventTimeout(&event, 10) : SDL_WaitEvent(&event))
                Translate(event);
        }
        while (SDL_PollEvent(&event))
            Translate(event);
    }

    void Add(Uint32 windowId, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        CWnd* window = CWnd::FromId(windowId);
        if (window)
            messages_.push_back(MSG{window, message, wParam, lParam});
    }

    // Mouse points are the window's picture's, whatever size the window shows it at.
    void AddMouse(Uint32 windowId, unsigned message, WPARAM keys, int x, int y)
    {
        if (SDL_Window* window = SDL_GetWindowFromID(windowId))
            WindowToClient(window, x, y);
        Add(windowId, message, keys, MakeLParam(x, y));
    }

    void Translate(const SDL_Event& event)
    {
        if (event.type == postedEvent_) {
            Add(event.user.windowID, static_cast<unsigned>(event.user.code),
                reinterpret_cast<WPARAM>(event.user.data1), reinterpret_cast<LPARAM>(event.user.data2));
            return;
        }
        switch (event.type) {
        case SDL_QUIT: // the window system or SIGTERM asks the program to end
            for (unsigned id = 1; id < 64; ++id)
                if (CWnd::FromId(id)) {
                    Add(id, WM_CLOSE);
                    break;
                }
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            AddMouse(event.motion.windowID, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state), event.motion.x,
                     event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            unsigned message = ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            if (message != WM_NULL)
                AddMouse(event.button.windowID, message, MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)),
                         event.button.x, event.button.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // 120 a notch in the high word of wParam; the point is the pointer's, in client
            // coordinates (where the system gives screen ones: nothing here needs those).
            int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            AddMouse(event.wheel.windowID, WM_MOUSEWHEEL,
                     static_cast<WPARAM>(static_cast<std::uint16_t>(notches * 120)) << 16, x, y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            unsigned key = VirtualKey(event.key.keysym.sym);
            if (key == 0)
                break;
            // One keystroke a message; a key that was down already (a repeat, or any release)
            // says so in its flags, so that a held key can be told from a new press.
            bool up = event.type == SDL_KEYUP;
            unsigned flags = (up ? KF_UP : 0u) | (up || event.key.repeat ? KF_REPEAT : 0u);
            Add(event.key.windowID, up ? WM_KEYUP : WM_KEYDOWN, key, MakeLParam(1, static_cast<int>(flags)));
            break;
        }
        case SDL_TEXTINPUT:
            // Characters arrive one byte at a time in code page 932, lead byte first.
            for (char c : Utf8ToCp932(event.text.text))
                Add(event.text.windowID, WM_CHAR, static_cast<unsigned char>(c));
            break;
        default:
            break;
        }
    }

    void TranslateWindowEvent(const SDL_WindowEvent& event)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: Add(event.windowID, WM_CLOSE); break;
        case SDL_WINDOWEVENT_EXPOSED: Add(event.windowID, WM_PAINT); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Add(event.windowID, WM_ACTIVATEAPP, 1); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Add(event.windowID, WM_ACTIVATEAPP, 0); break;
        default: break;
        }
    }

    Uint32 postedEvent_;
    bool quit_ = false;
    std::deque<MSG> messages_;
};

} // namespace

IMessageQueue& SystemMessageQueue()
{
    static SdlMessageQueue queue;
    return queue;
}
