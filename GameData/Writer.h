#pragma once
// Writes positional values into the storage's pending text, naming each item
// for the error message. It never commits: the saver commits the same path.
#include "GameData/GameDataException.h"

#include "Storage/Writer.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {

class CWriter {
public:
    explicit CWriter(const std::string& path);
    ~CWriter();
    CWriter(const CWriter&) = delete;
    CWriter& operator=(const CWriter&) = delete;

    void WriteInt(int value, const char* key);
    void WriteDouble(double value, const char* key);
    void WriteString(const std::string& value, const char* key);
    void WriteIntList(const std::vector<int>& values, const char* key);

    void SetIndex(int index) { index_ = index; }
    void ClearIndex() { index_ = -1; }

private:
    template <typename Operation>
    void Write(const char* key, Operation write);

    std::unique_ptr<Storage::CWriter> writer_;
    std::unique_ptr<CGameDataException> pending_;
    int index_ = -1;
};

} // namespace GameData
