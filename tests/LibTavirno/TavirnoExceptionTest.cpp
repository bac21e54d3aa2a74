/*
 * Tests CTavirnoException. A numeric code picks a message template, and the stored text goes
 * inside its parentheses. GetErrorMessage writes the result into a caller's buffer and reports
 * whether it fit. The exception is thrown and caught as a pointer.
 */
#include "LibTavirno/TavirnoException.h"

#include <gtest/gtest.h>

#include <cstring>

using Tavirno::CTavirnoException;

TEST(TavirnoException, FormatsItsTemplateWithTheText)
{
    // Code 7's template gets the text inside its parentheses; 1024 bytes is enough, so the call
    // returns true.
    CTavirnoException e(7, "0x8876086C SetTexture");
    char buffer[1024];
    ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "3Dオブジェクトの生成に失敗しました(0x8876086C SetTexture)");
}

TEST(TavirnoException, UnknownCodesGiveTheEmptyTemplate)
{
    // Unknown codes return an empty string, not a null pointer, which EXPECT_STREQ would reject; 0
    // is a real code.
    EXPECT_STREQ(CTavirnoException::FindMessage(10), "");
    EXPECT_STREQ(CTavirnoException::FindMessage(-1), "");
    EXPECT_STREQ(CTavirnoException::FindMessage(0), "未実装です");
}

TEST(TavirnoException, LongTextIsCutAndTerminated)
{
    std::string text(2000, 'x');
    CTavirnoException e(6, text.c_str());
    // Of the 2000 characters, Text keeps 1023 plus its terminator.
    EXPECT_EQ(std::strlen(e.Text), 1023u);
    char buffer[4096];
    ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
    // The message is the template plus all 1023 kept characters.
    EXPECT_EQ(std::strlen(buffer), std::strlen("Engineの初期化に失敗しました(ファイルが見つからない[]）") + 1023);
}

TEST(TavirnoException, ReportsWhenTheMessageDoesNotFit)
{
    CTavirnoException e(9, "frame");
    char small[8];
    // An 8-byte buffer is too small: the call returns false but still fills 7 characters and the
    // terminator.
    EXPECT_FALSE(e.GetErrorMessage(small, sizeof small));
    EXPECT_EQ(std::strlen(small), 7u);
}

TEST(TavirnoException, IsThrownByPointer)
{
    try {
        // The throw carries a CTavirnoException as a CException pointer, with empty text.
        Tavirno::ThrowTavirnoException(3);
    } catch (CException* e) {
        auto* product = dynamic_cast<CTavirnoException*>(e);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->Code, 3);
        EXPECT_STREQ(product->Text, "");
        // The catching code releases the exception with Delete.
        e->Delete();
    }
}
