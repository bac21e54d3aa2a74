/*
 * Checks the CP932 string helpers: character length at a byte position, case folding and
 * case-blind comparison, and find and replace that never match inside a double-byte character. It
 * also checks conversion to and from wide and UTF-8 text, where bytes that cannot be converted
 * become '?'. The first test confirms that the source literals are compiled as CP932 bytes, which
 * every other case depends on.
 */
#include "Platform/Win32/CodePage.h"

#include <gtest/gtest.h>

using namespace Win32;

namespace {
// "表" 95 5C, "ソ" 83 5C, "ア" 83 41: trail bytes that look like '\' and 'A'.
const std::string Hyou = "表";
const std::string So = "ソ";
const std::string A = "ア";
} // namespace

TEST(CodePage, LiteralsAreCp932Bytes)
{
    EXPECT_EQ(Hyou, "\x95\x5C");
    EXPECT_EQ(So, "\x83\x5C");
    EXPECT_EQ(A, "\x83\x41");
}

TEST(CodePage, CharacterLengths)
{
    struct Case {
        std::string text;
        std::size_t pos;
        std::size_t length;
    } cases[] = {
        {"a", 0, 1},
        {Hyou, 0, 2},
        {"\xB1", 0, 1},         // half-width katakana is one byte
        {"\x81", 0, 1},         // lead byte at the end stands alone
        {"\x81\x20", 0, 1},     // lead byte followed by a byte that is no trail
        {"x" + So, 1, 2},
    };
    // Failure messages print the text through Cp932ToUtf8, so double-byte cases stay readable.
    for (const Case& c : cases)
        EXPECT_EQ(Cp932CharLength(c.text, c.pos), c.length) << Cp932ToUtf8(c.text);
}

TEST(CodePage, CaseFoldingLeavesDoubleByteCharactersAlone)
{
    EXPECT_EQ(Cp932ToLower("ABC" + A + "DEF"), "abc" + A + "def");
    EXPECT_EQ(Cp932ToUpper("abc" + Hyou), "ABC" + Hyou);
    EXPECT_TRUE(Cp932EqualNoCase("Data\\" + A, "DATA\\" + A));
    // The two strings differ only in the trail byte, 0x41 against 0x61; folding the trail byte
    // would wrongly make them equal.
    EXPECT_FALSE(Cp932EqualNoCase(A, "\x83\x61"));
}

TEST(CodePage, FindAndReplaceRespectBoundaries)
{
    std::string path = "dir" + Hyou + "\\file";
    // 5 is three bytes of "dir" plus the two bytes of Hyou, so Hyou's trail byte is not taken for
    // the backslash.
    EXPECT_EQ(Cp932Find(path, "\\"), 5u);
    EXPECT_EQ(Cp932ReplaceChar(path, '\\', '/'), "dir" + Hyou + "/file");
    EXPECT_EQ(Cp932Find(So, "\\"), std::string::npos);
    // The match is at 2, past the whole two-byte A, not at A's trail byte 0x41.
    EXPECT_EQ(Cp932Find(A + "A", "A"), 2u);
}

TEST(CodePage, RoundTripsThroughWideAndUtf8)
{
    std::string text = "abc" + Hyou + So + "\xB1～";
    EXPECT_EQ(WideToCp932(Cp932ToWide(text)), text);
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(text)), text);
    EXPECT_EQ(Cp932ToWide("\x5C\x7E"), L"\\~");
    EXPECT_EQ(Cp932ToUtf8(Hyou), "\xE8\xA1\xA8");
}

TEST(CodePage, InvalidBytesAreSubstitutedNotFatal)
{
    // A lead byte with nothing after it becomes a single '?'.
    EXPECT_EQ(Cp932ToWide("a\x81"), L"a?");
    EXPECT_EQ(Cp932ToUtf8("\xFD" "b"), "?b");
    EXPECT_EQ(WideToCp932(L"x\u00e9y"), "x?y");
}
