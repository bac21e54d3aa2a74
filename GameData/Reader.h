#pragma once
// Reads the positional values of a data file, naming each by its key so that a
// failure says which item of which file was wrong.
#include "GameData/GameDataException.h"

#include "Storage/Reader.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {

class CReader {
public:
    // Opens the file (relative to the storage root); failures name it as given.
    explicit CReader(const std::string& path);
    ~CReader();
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    // Keys are literals: they only name the item should the read fail.
    void ReadInt(int& value, const char* key);
    void ReadDouble(double& value, const char* key);
    void ReadString(std::string& value, const char* key);
    void ReadIntList(std::vector<int>& values, const char* key);
    void ReadDoubleList(std::vector<double>& values, const char* key);
    void ReadStringList(std::vector<std::string>& values, const char* key);
    int ReadIntValue(const char* key);
    // An integer that must be present (record numbers, counted records): the end
    // of the data is code 3 instead of a silent 0.
    int ReadRequiredIntValue(const char* key);

    // Items read while an index is set are named "key[index+1]".
    void SetIndex(int index) { index_ = index; }
    void ClearIndex() { index_ = -1; }
    void SetItemName(const char* key);
    // Throws the pending exception with the code when the condition holds.
    void ThrowIf(int code, bool condition);

    const std::string& GetFileName() const;

private:
    template <typename Operation>
    void Read(const char* key, Operation read);
    [[noreturn]] void Throw();

    std::unique_ptr<Storage::CReader> reader_;
    std::unique_ptr<CGameDataException> pending_;
    int index_ = -1;
    // The item of the last read, named only when something is thrown.
    const char* itemKey_ = "";
    int itemIndex_ = -1;
};

} // namespace GameData
