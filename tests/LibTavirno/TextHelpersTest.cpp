/*
 * Tests the string helpers for double-byte code-page text. Splitting and replacing must step by
 * whole characters, hex encoding appends to an existing string, formatting grows for long output,
 * and wide-character conversion round-trips.
 */
#include "LibTavirno/TextHelpers.h"

#include <gtest/gtest.h>

TEST(SplitString, KeepsEmptyPieces)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a&&b", {"a", "", "b"}},
        {"&a&", {"", "a", ""}},
        {"a&b", {"a", "b"}},
    };
    // Empty input gives no pieces at all, while a separator at either end or doubled gives an
    // empty piece; "&a&" gives three.
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, "&"), c.pieces) << c.text;
}

TEST(SplitString, NeverSplitsInsideADoubleByteCharacter)
{
    // A byte inside a double-byte character that equals the separator is not a split point, so
    // exactly three pieces come back.
    EXPECT_EQ(SplitString("表\\ソ\\x", "\\"), (std::vector<std::string>{"表", "ソ", "x"}));
}

TEST(HexEncode, BytesFromHexEightyPrintAsEightDigits)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    std::string text = "#";
    // The encoding is appended after the existing "#": 0x0A gives "0a" and 0xFF gives "ffffffff",
    // because bytes from 0x80 print as eight digits.
    HexEncode(text, bytes, 2);
    EXPECT_EQ(text, "#0affffffff");

    unsigned char low[16];
    // The values run from 0 to 105 (15 * 7), all below 0x80, so each gives two digits: 16 * 2 =
    // 32.
    for (int i = 0; i < 16; ++i)
        low[i] = static_cast<unsigned char>(i * 7);
    std::string lowText;
    HexEncode(lowText, low, 16);
    EXPECT_EQ(lowText.size(), 32u);
    std::string high;
    const unsigned char h[] = {0x80};
    HexEncode(high, h, 1);
    EXPECT_EQ(high, "ffffff80");
}

TEST(FormatString, GrowsForLongText)
{
    std::string long3000(3000, 'y');
    // A 3000-character result checks that the output buffer grows instead of truncating.
    EXPECT_EQ(FormatStdString("%s", long3000.c_str()), long3000);
    EXPECT_EQ(FormatString("%d-%s", 12, "ab"), "12-ab");
    EXPECT_EQ(IntToStdString(-42), "-42");
}

TEST(ReplaceAll, WorksOnCharacterBoundaries)
{
    struct Case {
        std::string subject, search, replacement, result;
    } cases[] = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"表\\ソ", "\\", "/", "表/ソ"},      // trail bytes 0x5C stay
        {"aaa", "a", "aa", "aaaaaa"},          // continues behind each replacement
        {"abc", "", "x", "abc"},               // an empty search changes nothing
        {"アA", "A", "B", "アB"},
        {"", "a", "b", ""},
    };
    for (Case c : cases) {
        std::string subject = c.subject;
        // ReplaceAll edits subject in place, so each case works on its own copy.
        ReplaceAll(subject, c.search, c.replacement);
        EXPECT_EQ(subject, c.result) << c.subject;
    }
}

TEST(TextHelpers, ConvertAndLowerCp932)
{
    // Text survives a round trip through wide characters; lowering changes the ASCII letters and
    // leaves the multibyte character as it was.
    EXPECT_EQ(WideToMultiByte(MultiByteToWide("ログABC")), "ログABC");
    EXPECT_EQ(MultiByteToWide("ログ"), std::wstring(L"\u30ed\u30b0"));
    EXPECT_EQ(ToLowerStdString("ABアC"), "abアc");
}
