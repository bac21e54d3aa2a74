#include "Platform/Win32/User.h"

#include "Platform/Win32/CodePage.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Win32 {

namespace {

bool CanShowDialogs()
{
    if (std::getenv("CI") || std::getenv("PAVEK_NO_DIALOGS"))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (wanted && (std::strcmp(wanted, "offscreen") == 0 || std::strcmp(wanted, "dummy") == 0))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

void MessageBox(const std::string& text, const std::string& caption)
{
    std::string utf8Text = Cp932ToUtf8(text);
    std::string utf8Caption = Cp932ToUtf8(caption);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    if (CanShowDialogs())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption.c_str(), utf8Text.c_str(), nullptr);
}

} // namespace Win32
