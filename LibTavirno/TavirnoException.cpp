/*
 * Maps an error code to a printf template from a fixed table and formats that template with the
 * exception's one saved text.
 */
#include "LibTavirno/TavirnoException.h"

#include <cstdio>
#include <cstring>

namespace Tavirno {

namespace {
const char* const Templates[] = {
    "未実装です",
    "DirectX8がインストールされていません",
    "この環境では実行できません",
    "Direct3DDeviceの構築に失敗しました",
    "Direct3DDeviceのリセットに失敗しました",
    "Engineの初期化に失敗しました",
    "Engineの初期化に失敗しました(ファイルが見つからない[%s]）",
    "3Dオブジェクトの生成に失敗しました(%s)",
    "無効なイベント番号が指定されました(%s)",
    "無効なフレーム名が指定されました(%s)",
};
} // namespace

// Text{} zeroes the whole array, so the last byte, which strncpy is never asked to write, stays
// the terminator.
CTavirnoException::CTavirnoException(int code, const char* text) : Code(code), Text{}
{
    // Always leave room for the terminator: a long text must not run off the end.
    if (text)
        std::strncpy(Text, text, TextSize - 1);
}

const char* CTavirnoException::FindMessage(int code)
{
    if (code < 0 || code >= static_cast<int>(sizeof Templates / sizeof Templates[0]))
        return "";
    return Templates[code];
}

bool CTavirnoException::GetErrorMessage(char* buffer, unsigned size) const
{
    if (size == 0)
        return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // snprintf returns the full length it wanted, so a 30-character message with a size of 16 is
    // cut to 15 characters and gives false.
    int length = std::snprintf(buffer, size, FindMessage(Code), Text);
#pragma GCC diagnostic pop
    return length >= 0 && static_cast<unsigned>(length) < size;
}

void ThrowTavirnoException(int code, const char* text) { throw new CTavirnoException(code, text); }

} // namespace Tavirno
