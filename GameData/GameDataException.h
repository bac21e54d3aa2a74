#pragma once
// Failures of the game data: a code selecting a Japanese message template, the
// file and the item. Thrown by pointer; the catcher deletes it.
#include "Platform/MFC/Exception.h"

#include <string>

namespace Storage {
class CStorageException;
}

namespace GameData {

class CGameDataException : public CException {
public:
    CGameDataException(int code, std::string fileName, std::string itemName = "")
        : Code(code), FileName(std::move(fileName)), ItemName(std::move(itemName))
    {
    }

    // The code's template filled with the file and then the item name; false when it did not fit.
    bool GetErrorMessage(char* buffer, unsigned size) const override;
    // The template of a code; the empty text for an unknown code.
    static const char* FindMessage(int code);
    // The data code that stands for a storage code.
    static int MapStorageCode(int storageCode);
    void SetStorageCode(int storageCode) { Code = MapStorageCode(storageCode); }

    int Code;
    std::string FileName;
    std::string ItemName;
};

[[noreturn]] void ThrowGameDataException(int code, const char* fileName = nullptr, const char* itemName = nullptr);
// Deletes the storage exception and throws its data equivalent, keeping the full path.
[[noreturn]] void ThrowConvertedStorageException(Storage::CStorageException* exception);

} // namespace GameData
