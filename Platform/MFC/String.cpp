/*
 * Searches and case changes pass the code page 932 bytes to the Win32 helpers, so double-byte
 * characters stay whole. The substring methods clamp their bounds rather than fail. Format
 * measures its output before writing it. A null pointer argument is read as an empty string.
 */
#include "Platform/MFC/String.h"

#include "Platform/Win32/CodePage.h"

#include <algorithm>
#include <cstdio>

int CString::CompareNoCase(const char* other) const
{
    // Both sides are lowered the same way, so the sign is that of a byte comparison of the lowered
    // texts.
    return Win32::Cp932ToLower(text_).compare(Win32::Cp932ToLower(other ? other : ""));
}

int CString::Find(const char* needle, int start) const
{
    std::size_t pos = Win32::Cp932Find(text_, needle ? needle : "", static_cast<std::size_t>(std::max(start, 0)));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(char c, int start) const
{
    const char needle[2] = {c, 0};
    return Find(needle, start);
}

CString CString::Left(int count) const
{
    // A count past either end is clamped: "abc".Left(5) is "abc" and Left(-1) is empty.
    return CString(text_.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    // A negative count, or one that runs past the end, takes the rest: "abcdef".Mid(2, 10) cuts
    // count to 4 and gives "cdef".
    if (count < 0 || first + count > GetLength())
        count = GetLength() - first;
    return CString(text_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(text_.substr(text_.size() - static_cast<std::size_t>(count)));
}

CString& CString::MakeLower()
{
    text_ = Win32::Cp932ToLower(text_);
    return *this;
}

CString& CString::MakeUpper()
{
    text_ = Win32::Cp932ToUpper(text_);
    return *this;
}

int CString::Replace(const char* search, const char* replacement)
{
    std::size_t count = Win32::Cp932ReplaceAll(text_, search ? search : "", replacement ? replacement : "");
    return static_cast<int>(count);
}

CString& CString::TrimLeft()
{
    // An all-blank string finds no non-blank character, and min turns npos into the size, so all
    // of it is erased.
    text_.erase(0, std::min(text_.find_first_not_of(" \t\r\n"), text_.size()));
    return *this;
}

CString& CString::TrimRight()
{
    std::size_t last = text_.find_last_not_of(" \t\r\n");
    text_.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

void CString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void CString::FormatV(const char* format, va_list arguments)
{
    va_list sizing;
    // vsnprintf uses up the list it reads, so the measuring pass works on a copy.
    va_copy(sizing, arguments);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length < 0) {
        text_.clear();
        return;
    }
    // One extra byte for the terminator; resize drops it again: Format("%d", 42) measures 2 and
    // writes into 3.
    std::string result(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, arguments);
    result.resize(static_cast<std::size_t>(length));
    text_ = std::move(result);
}
