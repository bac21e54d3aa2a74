#pragma once
// Code page 932 text: every string inside the program holds these bytes.
// Anything that cuts, folds or splits text goes through this module so that a
// trail byte is never mistaken for an ASCII character.
#include <cstddef>
#include <string>
#include <string_view>

namespace Win32 {

constexpr bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Length in bytes of the character starting at text[pos]: 2 for a lead byte
// followed by a valid trail byte, otherwise 1.
std::size_t Cp932CharLength(std::string_view text, std::size_t pos);

// Calls visit(pos, length) for each character in order.
template <typename Visit>
void ForEachCp932Char(std::string_view text, Visit visit)
{
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = Cp932CharLength(text, pos);
        visit(pos, length);
        pos += length;
    }
}

// ASCII letters folded, double-byte characters left as they are.
std::string Cp932ToLower(std::string_view text);
std::string Cp932ToUpper(std::string_view text);
// Byte-wise ASCII case-insensitive comparison that respects character boundaries.
bool Cp932EqualNoCase(std::string_view a, std::string_view b);

// Finds needle in text at a character boundary, starting at byte offset from.
std::size_t Cp932Find(std::string_view text, std::string_view needle, std::size_t from = 0);
// Replaces every needle found at a character boundary, searching on after each replacement;
// the count replaced. An empty needle replaces nothing.
std::size_t Cp932ReplaceAll(std::string& text, std::string_view needle, std::string_view with);
// Replaces every single-byte character from by to; trail bytes are left alone.
std::string Cp932ReplaceChar(std::string_view text, char from, char to);

// Conversions over iconv. Invalid input is substituted, never an error.
std::wstring Cp932ToWide(std::string_view text);
std::string WideToCp932(std::wstring_view text);
std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);

} // namespace Win32
