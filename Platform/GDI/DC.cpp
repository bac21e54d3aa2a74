/*
 * Member definitions of CDC that manage the context it owns: Attach takes a handle only when empty
 * and given a non-null one, Detach and DeleteDC give it up, and the destructor deletes whatever is
 * still held.
 */
#include "Platform/GDI/DC.h"

#include <utility>

CDC::~CDC()
{
    if (m_hDC)
        Win32::DeleteDC(m_hDC);
}

bool CDC::Attach(Win32::HDC dc)
{
    if (m_hDC || !dc)
        return false;
    m_hDC = dc;
    return true;
}

Win32::HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

bool CDC::CreateCompatibleDC(CDC* reference)
{
    // A null reference passes a null handle on, and a failed creation returns null, which Attach
    // then rejects.
    return Attach(Win32::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
}

bool CDC::DeleteDC()
{
    if (!m_hDC)
        return false;
    return Win32::DeleteDC(std::exchange(m_hDC, nullptr)) != 0;
}

void CDC::FillSolidRect(const Win32::RECT& rect, Win32::COLORREF colour)
{
    Win32::HBRUSH brush = Win32::CreateSolidBrush(colour);
    Win32::FillRect(m_hDC, &rect, brush);
    Win32::DeleteObject(brush);
}

Win32::SIZE CDC::GetTextExtent(const char* text, int length) const
{
    Win32::SIZE size;
    Win32::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return size;
}
