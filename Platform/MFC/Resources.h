#pragma once
// The program's own cursors and icon, compiled into it and looked up by resource number,
// and the window system's cursor and window icon set from them.
#include "Platform/GDI/GdiTypes.h"

namespace Win32 {

// Shared handles that live as long as the program: never destroy them. Null for an
// unknown number.
HCURSOR LoadCursor(unsigned id);
HICON LoadIcon(unsigned id);

// The mouse cursor over the program's windows; null hides it. Gives the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

} // namespace Win32
