/*
 * Checks CString on double-byte text: Find and Replace do not match a backslash byte inside a
 * double-byte character. Left, Mid and Right clamp out-of-range counts, and Format produces text
 * of 3003 characters.
 */
#include "Platform/MFC/String.h"

#include <gtest/gtest.h>

TEST(CString, FindsAndReplacesOnCharacterBoundaries)
{
    CString text = "ソ\\ソ";
    EXPECT_EQ(text.Find('\\'), 2);
    EXPECT_EQ(text.Replace("\\", "/"), 1);
    EXPECT_EQ(text, "ソ/ソ");
    EXPECT_EQ(CString("ソ").Find('\\'), -1);
}

TEST(CString, CutsAndCompares)
{
    CString text = "Hello World";
    EXPECT_EQ(text.Left(5), "Hello");
    EXPECT_EQ(text.Mid(6), "World");
    EXPECT_EQ(text.Mid(6, 100), "World");
    EXPECT_EQ(text.Right(5), "World");
    EXPECT_EQ(text.Left(-1), "");
    EXPECT_EQ(text.CompareNoCase("HELLO WORLD"), 0);
    EXPECT_NE(CString("ア").CompareNoCase("\x83\x61"), 0);
}

TEST(CString, FormatsLongText)
{
    CString text;
    text.Format("%s-%d", std::string(3000, 'a').c_str(), 42);
    EXPECT_EQ(text.GetLength(), 3003);
    EXPECT_EQ(text.Right(3), "-42");
}
