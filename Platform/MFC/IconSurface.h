#pragma once
// A colour icon's pixels as an SDL surface: the window system takes cursors and window
// icons in that form.
#include "Platform/GDI/GdiTypes.h"

struct SDL_Surface;

namespace Win32 {

// Null for no icon or an icon without colours; the caller frees the surface.
SDL_Surface* CreateIconSurface(HICON icon, int* hotX, int* hotY);

} // namespace Win32
