/*
 * Turns a data failure into a sentence. The code selects a template from a fixed table, and
 * storage codes are mapped onto that table. The throw helpers build exceptions either from
 * nullable names or from a storage exception they take over.
 */
#include "GameData/GameDataException.h"

#include "Storage/StorageException.h"

#include <cstdio>
#include <memory>

namespace GameData {

namespace {

// Indexed by code; the templates take the file first and the item second, and those with fewer
// placeholders leave the rest unused.
const char* const messages[] = {
    "%sは存在しないファイル名です",
    "%sを開くことができません",
    "%sの%sは型が一致しません",
    "%sの%sを読み込もうとしましたがファイルの末尾に達しました",
    "%sの%sを読み込もうとしましたがファイルの末尾に達しました",
    "%sの%sが読み込めませんでした",
    "%sの%sが書き込めませんでした",
    "環境車出現リスト項目数が不正です（シナリオ%s)",
    "環境車喫煙率リスト項目数が不正です（シナリオ%s)",
    "%sの%s 座標の数は4の倍数でなくてはなりません",
    "中央分離帯リストの要素数が異常です（2の倍数の個数を指定）",
    "%s存在しない環境物の番号が指定されました(%s)",
    "環境物追加情報項目数が不正です(%s %s)",
    "混雑指数リストの要素数が異常です（2の倍数の個数を指定）",
    "加速性能テーブル要素数が不正です",
    "ブレーキ性能テーブル要素数が不正です",
    "加速性能ポイントが不正です",
    "ブレーキ性能ポイントが不正です",
    "指定の車種コードは存在しません",
    "指定の環境車制御ファイルインデックスは存在しません(%s %s)",
    "指定のアニメーションは存在しません(%s %s)",
    "指定のフレームは存在しません(%s %s)",
};

} // namespace

const char* CGameDataException::FindMessage(int code)
{
    // A code outside the table gives the empty template, so the message is empty.
    if (code < 0 || code >= static_cast<int>(std::size(messages)))
        return "";
    return messages[code];
}

int CGameDataException::MapStorageCode(int storageCode)
{
    switch (storageCode) {
    case Storage::CStorageException::NotFound: return 0;
    case Storage::CStorageException::CannotOpen: return 1;
    case Storage::CStorageException::EndOfData: return 3;
    case Storage::CStorageException::EndOfFile: return 4;
    case Storage::CStorageException::ReadFailure: return 5;
    case Storage::CStorageException::WriteFailure: return 6;
    default: return 2;
    }
}

bool CGameDataException::GetErrorMessage(char* buffer, unsigned size) const
{
    // A failure of the whole file (empty, unreadable, unwritable) has no item: the sentence
    // "<file>の<item>は..." then names the file's contents.
    const char* item = ItemName.empty() && Code >= 2 && Code <= 6 ? "内容" : ItemName.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    int length = std::snprintf(buffer, size, FindMessage(Code), FileName.c_str(), item);
#pragma GCC diagnostic pop
    // snprintf reports the length it needed, so a message that was cut short returns false.
    return length >= 0 && static_cast<unsigned>(length) < size;
}

void ThrowGameDataException(int code, const char* fileName, const char* itemName)
{
    // Null names become empty strings.
    throw new CGameDataException(code, fileName ? fileName : "", itemName ? itemName : "");
}

void ThrowConvertedStorageException(Storage::CStorageException* exception)
{
    // Owned so the storage exception is deleted as the new one is thrown.
    std::unique_ptr<Storage::CStorageException> owned(exception);
    throw new CGameDataException(CGameDataException::MapStorageCode(owned->Code), owned->FileName);
}

} // namespace GameData
