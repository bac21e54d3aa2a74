/*
 * Looks up the fixed message for a parse error's code and formats it, with the source's name, line
 * and column, into the caller's buffer.
 */
#include "CarLogic/LogicEngine/ParseException.h"

#include <cstdio>

namespace CarLogic::LogicEngine::TextParser {

const char* CParseException::MessageOf(int code)
{
    static const char* const messages[] = {
        "字句解析に失敗しました",
        "データの末尾に達しました",
        "規則末尾にピリオドが存在しません",
        "複合項の名前はアトムである必要があります",
        "複合項の引数は左括弧で開始されなければなりません",
        "複合項の引数は右括弧で終了しなければなりません",
        "項として解析できませんでした",
        "include命令の体部は空でなければなりません",
        "include命令に複数の引数を渡すことは出来ません",
        "include命令に定数項以外を渡すことは出来ません",
        "include命令を頭部以外で使用することは出来ません",
        "同一ファイルを再帰的にincludeすることはできません",
    };
    // A negative code, or one at or past the 12 entries, yields "" instead of reading outside the
    // table.
    if (code < 0 || code >= static_cast<int>(sizeof messages / sizeof messages[0]))
        return "";
    return messages[code];
}

bool CParseException::GetErrorMessage(char* buffer, unsigned size) const
{
    // With no source the name prints empty, e.g. " (line:3, column:7)".
    CString name = source_ ? source_->GetName() : CString();
    std::snprintf(buffer, size, "%s (line:%d, column:%d)\r\n%s", name.GetString(), line_, column_, MessageOf(code_));
    // True even when snprintf cut the text to fit size.
    return true;
}

} // namespace CarLogic::LogicEngine::TextParser
