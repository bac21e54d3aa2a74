#pragma once
// The window-system numbers the game uses (messages, virtual keys, mouse flags)
// and the message box.
#include <cstdint>
#include <string>

namespace Win32 {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Window messages.
enum : unsigned {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_USER = 0x0400,
};

// Extended window styles.
enum : unsigned { WS_EX_TOPMOST = 0x0008 };

// Mouse-message key flags (wParam of the mouse messages).
enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

// Key-message flags (the high word of lParam, as a key handler gets them): KF_REPEAT, the
// key was already down before the message (a held key's repeat, or its release); KF_UP, the
// key is being released.
enum : unsigned { KF_REPEAT = 0x4000, KF_UP = 0x8000 };

// Virtual-key codes.
enum : unsigned {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'-'9' and 'A'-'Z' are their ASCII codes.
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1 = 0x61,
    VK_NUMPAD2 = 0x62,
    VK_NUMPAD3 = 0x63,
    VK_NUMPAD4 = 0x64,
    VK_NUMPAD5 = 0x65,
    VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67,
    VK_NUMPAD8 = 0x68,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};

constexpr LPARAM MakeLParam(int low, int high)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF));
}
constexpr int LowWord(LPARAM value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr int HighWord(LPARAM value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }

// Shows text (code page 932) in a modal error box; the text also goes to stderr, so a
// script sees it, on one line with the reason when there is no display to show the box
// on. With CI or PAVEK_NO_DIALOGS set, or on a driver without a display, no box is shown,
// so nothing ever waits for a click that cannot come. When the box cannot be shown,
// stderr says why. While the box waits, SIGTERM, SIGINT or SIGHUP ends the program at once
// with status 1, and however the program ends, the box goes with it.
void MessageBox(const std::string& text, const std::string& caption);

// Starts SDL's video, one reference that SDL_QuitSubSystem gives back. What the display
// libraries print while looking for a display goes to the program's log.
bool InitVideoSubSystem();

// Whether SDL's video driver, once initialised, shows windows to someone. Its offscreen
// and dummy drivers do not; SDL falls back to them when no display answers, so they count
// only when asked for by name in SDL_VIDEODRIVER, as tests do.
bool VideoDriverShowsWindows();
// Why no display could be opened, for stderr: the display asked for and what SDL found.
std::string NoDisplayReason();

// Holds SDL's video, and with it the display connection, while it lives: a server whose last
// client leaves may reset, and whatever opens the display again meanwhile finds none. A
// report that asks about the display and then shows its box holds one throughout.
class CDisplayHold {
public:
    CDisplayHold();
    ~CDisplayHold();
    CDisplayHold(const CDisplayHold&) = delete;
    CDisplayHold& operator=(const CDisplayHold&) = delete;
    // Why no display could be opened; empty when one is held.
    const std::string& WhyNoDisplay() const { return noDisplay_; }

private:
    bool video_;
    std::string noDisplay_;
};

} // namespace Win32
