/*
 * Wraps a storage writer so that every failure becomes one game-data exception naming the path and
 * the item. The exception is built up front with code 2. Each write stamps the item name, runs the
 * storage call and, on a storage exception, copies the code in and throws the pointer, after which
 * the writer must not be used.
 */
#include "GameData/Writer.h"

#include "Storage/Storage.h"

#include <cassert>

namespace GameData {

CWriter::CWriter(const std::string& path) : pending_(std::make_unique<CGameDataException>(2, path))
{
    try {
        // The writer is opened without the path; the path only names failures.
        writer_.reset(Storage::GetStorage().OpenWriter());
    } catch (Storage::CStorageException* raw) {
        std::unique_ptr<Storage::CStorageException> storageException(raw);
        pending_->SetStorageCode(storageException->Code);
        throw pending_.release();
    }
}

CWriter::~CWriter() = default;

template <typename Operation>
void CWriter::Write(const char* key, Operation write)
{
    assert(pending_ && "a writer that has thrown must not be used again");
    // Set before writing: index 2 of key k is named "k[3]".
    pending_->ItemName = index_ == -1 ? std::string(key) : std::string(key) + "[" + std::to_string(index_ + 1) + "]";
    try {
        write(*writer_);
    } catch (Storage::CStorageException* raw) {
        // Owning the storage exception deletes it as the throw unwinds.
        std::unique_ptr<Storage::CStorageException> storageException(raw);
        pending_->SetStorageCode(storageException->Code);
        throw pending_.release();
    }
}

void CWriter::WriteInt(int value, const char* key)
{
    Write(key, [&](Storage::CWriter& w) { w.WriteInt(value); });
}

void CWriter::WriteDouble(double value, const char* key)
{
    Write(key, [&](Storage::CWriter& w) { w.WriteDouble(value); });
}

void CWriter::WriteString(const std::string& value, const char* key)
{
    Write(key, [&](Storage::CWriter& w) { w.WriteString(value); });
}

void CWriter::WriteIntList(const std::vector<int>& values, const char* key)
{
    Write(key, [&](Storage::CWriter& w) { w.WriteIntList(values); });
}

} // namespace GameData
