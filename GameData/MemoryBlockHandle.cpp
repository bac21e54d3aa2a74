/*
 * Reads a whole file into a shared handle through the storage, reporting failure as a data
 * exception.
 */
#include "GameData/MemoryBlockHandle.h"

#include "GameData/GameDataException.h"
#include "Storage/Storage.h"

namespace GameData {

CMemoryBlockHandle CMemoryBlockHandle::ReadFile(const std::string& path)
{
    try {
        return CMemoryBlockHandle(Storage::GetStorage().ReadFile(path));
    } catch (Storage::CStorageException* raw) {
        // The storage exception is deleted here; the new one carries its mapped code and the path
        // as given.
        std::unique_ptr<Storage::CStorageException> e(raw);
        throw new CGameDataException(CGameDataException::MapStorageCode(e->Code), path);
    }
}

} // namespace GameData
