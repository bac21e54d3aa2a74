/*
 * Wraps a storage reader so that every failure becomes one game-data exception carrying the file
 * name, the item key and, while an index is set, a one-based position. The exception is built up
 * front with code 2 and the path. Each read records its key and index, runs the storage call and,
 * on a storage exception, copies the storage code in and throws. Throwing hands the exception
 * pointer to the catcher, so the reader must not be used afterwards.
 */
#include "GameData/Reader.h"

#include "Storage/Storage.h"

#include <cassert>

namespace GameData {

// An opening failure throws with an empty item name, since no key has been set yet.
CReader::CReader(const std::string& path) : pending_(std::make_unique<CGameDataException>(2, path))
{
    try {
        reader_.reset(Storage::GetStorage().OpenReader(path));
    } catch (Storage::CStorageException* raw) {
        // Owning the storage exception deletes it while Throw unwinds.
        std::unique_ptr<Storage::CStorageException> storageException(raw);
        pending_->SetStorageCode(storageException->Code);
        Throw();
    }
}

CReader::~CReader() = default;

const std::string& CReader::GetFileName() const
{
    assert(pending_ && "a reader that has thrown must not be used again");
    return pending_->FileName;
}

void CReader::SetItemName(const char* key)
{
    assert(pending_ && "a reader that has thrown must not be used again");
    itemKey_ = key;
    // Resetting the index makes a following ThrowIf name the bare key.
    itemIndex_ = -1;
}

void CReader::Throw()
{
    // Adding 1LL keeps an index of INT_MAX from overflowing; index 0 of key "クリア時間" is named
    // "クリア時間[1]".
    pending_->ItemName = itemIndex_ == -1 ? std::string(itemKey_)
                                          : std::string(itemKey_) + "[" + std::to_string(itemIndex_ + 1LL) + "]";
    // The catcher owns the pointer from here on; pending_ is then null, which the asserts check.
    throw pending_.release();
}

void CReader::ThrowIf(int code, bool condition)
{
    assert(pending_ && "a reader that has thrown must not be used again");
    if (!condition)
        return;
    // Replaces the default code 2 set at construction.
    pending_->Code = code;
    Throw();
}

template <typename Operation>
void CReader::Read(const char* key, Operation read)
{
    assert(pending_ && "a reader that has thrown must not be used again");
    // Recorded before the read so that a failure names this item.
    itemKey_ = key;
    itemIndex_ = index_;
    try {
        read(*reader_);
    } catch (Storage::CStorageException* raw) {
        std::unique_ptr<Storage::CStorageException> storageException(raw);
        pending_->SetStorageCode(storageException->Code);
        Throw();
    }
}

void CReader::ReadInt(int& value, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadInt(value); });
}

void CReader::ReadDouble(double& value, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadDouble(value); });
}

void CReader::ReadString(std::string& value, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadString(value); });
}

void CReader::ReadIntList(std::vector<int>& values, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadIntList(values); });
}

void CReader::ReadDoubleList(std::vector<double>& values, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadDoubleList(values); });
}

void CReader::ReadStringList(std::vector<std::string>& values, const char* key)
{
    Read(key, [&](Storage::CReader& r) { r.ReadStringList(values); });
}

int CReader::ReadIntValue(const char* key)
{
    // Starting at 0 means a read that leaves the value untouched yields 0.
    int value = 0;
    ReadInt(value, key);
    return value;
}

int CReader::ReadRequiredIntValue(const char* key)
{
    int value = 0;
    Read(key, [&](Storage::CReader& r) { r.ReadRequiredInt(value); });
    return value;
}

} // namespace GameData
