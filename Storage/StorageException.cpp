/*
 * Throws storage failures as heap-allocated exceptions, and reports a failed open as not found for
 * a missing path and as cannot open otherwise.
 */
#include "Storage/StorageException.h"

#include <cerrno>

namespace Storage {

void ThrowStorageException(int code, const std::string& fileName)
{
    throw new CStorageException(code, fileName);
}

void ThrowOpenFailure(int error, const std::string& fileName)
{
    bool missing = error == ENOENT || error == ENOTDIR;
    ThrowStorageException(missing ? CStorageException::NotFound : CStorageException::CannotOpen, fileName);
}

} // namespace Storage
