/*
 * Declares CDC, a non-copyable owner of one HDC. Its drawing members forward to the matching Win32
 * functions with m_hDC as the context. CreateCompatibleDC and Attach fill the handle, and Detach
 * or DeleteDC empty it. BitBlt unwraps a CDC source pointer the same way.
 */
#pragma once
// The class library's device-context class: an owner of one GDI device context
// with the drawing operations as members.
#include "Platform/GDI/Gdi.h"

class CDC {
public:
    CDC() = default;
    // Deletes a context it still holds, as the class library does.
    virtual ~CDC();
    // Copying is deleted so that two objects never both delete the same context in their
    // destructors.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    Win32::HDC GetSafeHdc() const { return m_hDC; }
    // Lets a CDC be passed wherever an HDC is expected. Both this and GetSafeHdc give null when
    // nothing is attached.
    operator Win32::HDC() const { return m_hDC; }
    bool Attach(Win32::HDC dc);
    Win32::HDC Detach();
    bool CreateCompatibleDC(CDC* reference);
    bool DeleteDC();

    Win32::HGDIOBJ SelectObject(Win32::HGDIOBJ object) { return Win32::SelectObject(m_hDC, object); }
    Win32::COLORREF SetTextColor(Win32::COLORREF colour) { return Win32::SetTextColor(m_hDC, colour); }
    Win32::COLORREF SetBkColor(Win32::COLORREF colour) { return Win32::SetBkColor(m_hDC, colour); }
    int SetBkMode(int mode) { return Win32::SetBkMode(m_hDC, mode); }
    Win32::UINT SetTextAlign(Win32::UINT align) { return Win32::SetTextAlign(m_hDC, align); }
    int SetMapMode(int mode) { return Win32::SetMapMode(m_hDC, mode); }
    int GetDeviceCaps(int index) const { return Win32::GetDeviceCaps(m_hDC, index); }

    Win32::COLORREF GetPixel(int x, int y) const { return Win32::GetPixel(m_hDC, x, y); }
    Win32::COLORREF SetPixel(int x, int y, Win32::COLORREF colour) { return Win32::SetPixel(m_hDC, x, y, colour); }
    void FillSolidRect(const Win32::RECT& rect, Win32::COLORREF colour);
    bool Rectangle(int left, int top, int right, int bottom) { return Win32::Rectangle(m_hDC, left, top, right, bottom); }
    // A null source becomes a null source handle rather than being dereferenced.
    bool BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, Win32::DWORD rop)
    {
        return Win32::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
    }

    bool TextOut(int x, int y, const char* text, int length) { return Win32::TextOutA(m_hDC, x, y, text, length); }
    int DrawText(const char* text, int length, Win32::RECT* rect, Win32::UINT format)
    {
        return Win32::DrawTextA(m_hDC, text, length, rect, format);
    }
    Win32::SIZE GetTextExtent(const char* text, int length) const;
    bool GetTextMetrics(Win32::TEXTMETRICA* metrics) const { return Win32::GetTextMetricsA(m_hDC, metrics); }

    // Public, so callers can read or set the handle directly; the destructor deletes whatever
    // non-null value it holds at that time.
    Win32::HDC m_hDC = nullptr;
};
