#pragma once
// The shell's "open" verb: hands a file or web address to the desktop's own handler.
#include <cstdint>
#include <string>

struct SDL_Window;

namespace Win32 {

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };
// Results of ShellExecute at or below 32 are errors.
enum : std::intptr_t { SE_ERR_FNF = 2, SE_ERR_NOASSOC = 31 };

// Starts the desktop's handler ("xdg-open") for file (code page 932) and returns at once
// without waiting for it; a value above 32 when it was started. Only "open" (or an empty
// verb) is known; the window, parameters, directory and show command are not used.
std::intptr_t ShellExecute(SDL_Window* window, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& directory, int showCommand);

} // namespace Win32
