/*
 * Both formatting helpers go through one helper that first measures, then writes. Splitting,
 * replacing, lower-casing and wide conversion hand the code-page work to the Win32 helpers.
 */
#include "LibTavirno/TextHelpers.h"

#include "Platform/Win32/CodePage.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Sizes the text with the formatter's own count, then writes it; a formatter failure gives "".
std::string FormatV(const char* format, va_list arguments)
{
    va_list sizing;
    // The measuring pass uses up its list, so it runs on a copy and leaves the caller's list whole
    // for the writing pass.
    va_copy(sizing, arguments);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length < 0)
        return {};
    // One extra byte holds the terminator that vsnprintf writes; the resize then drops it from the
    // string's length.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

CString FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatV(format, arguments);
    va_end(arguments);
    return CString(std::move(text));
}

std::string FormatStdString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatV(format, arguments);
    va_end(arguments);
    return text;
}

std::string IntToStdString(int value, const char* format)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The caller's format must take exactly one int.
    return FormatStdString(format, value);
#pragma GCC diagnostic pop
}

std::wstring MultiByteToWide(const std::string& text) { return Win32::Cp932ToWide(text); }
std::string WideToMultiByte(const std::wstring& text) { return Win32::WideToCp932(text); }

void ReplaceAll(std::string& subject, const std::string& search, const std::string& replacement)
{
    Win32::Cp932ReplaceAll(subject, search, replacement);
}

std::vector<std::string> SplitString(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // Empty text gives no pieces, while an empty separator gives the whole text as one piece.
    if (text.empty())
        return pieces;
    if (separator.empty())
        return {text};
    std::size_t from = 0;
    for (std::size_t pos = Win32::Cp932Find(text, separator); pos != std::string::npos;
         pos = Win32::Cp932Find(text, separator, from)) {
        // Each separator closes a piece, so "a,,b," split on "," gives "a", "", "b" and a final
        // "".
        pieces.push_back(text.substr(from, pos - from));
        from = pos + separator.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

void HexEncode(std::string& destination, const unsigned char* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        // The byte goes through a signed char and is widened to unsigned int, as the server expects.
        int widened = static_cast<signed char>(bytes[i]);
        char digits[16];
        // 0x41 gives "41"; 0xff becomes -1 and then 0xffffffff, giving "ffffffff", which the
        // 16-byte buffer holds.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(widened));
        destination += digits;
    }
}

std::string ToLowerStdString(const std::string& text) { return Win32::Cp932ToLower(text); }
