#pragma once
// Helpers shared by the GDI layer's own files.
#include "Platform/GDI/Gdi.h"

namespace Win32 {

// The font a new device context starts with.
FontObject* DefaultFont();
// Copy of a bitmap object's picture and format.
BitmapObject* CopyBitmap(const BitmapObject& bitmap);
// Fills a rectangle of the selected bitmap, clipped to it.
void FillPixels(DeviceContext& dc, RECT rect, COLORREF colour);

} // namespace Win32
