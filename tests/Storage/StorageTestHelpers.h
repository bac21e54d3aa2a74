#pragma once
// Runs a storage call and reports the exception it threw, if any.
#include "Storage/StorageException.h"

#include <memory>
#include <string>

struct StorageFailure {
    int code = -1; // -1: nothing thrown
    std::string fileName;
};

template <typename Call>
StorageFailure CatchStorage(Call call)
{
    try {
        call();
    } catch (Storage::CStorageException* raw) {
        std::unique_ptr<Storage::CStorageException> e(raw);
        return {e->Code, e->FileName};
    }
    return {};
}
