#pragma once
// A data tree of its own for each test, and the data exception a call threw.
#include "GameData/GameDataException.h"

#include "Storage/StorageImplNoPack.h"
#include "support/TempDirectory.h"

#include <memory>
#include <string>

struct DataFailure {
    int code = -1; // -1: nothing thrown
    std::string fileName;
    std::string itemName;
    std::string message;
};

template <typename Call>
DataFailure CatchData(Call call)
{
    try {
        call();
    } catch (GameData::CGameDataException* raw) {
        std::unique_ptr<GameData::CGameDataException> e(raw);
        char message[1024];
        e->GetErrorMessage(message, sizeof message);
        return {e->Code, e->FileName, e->ItemName, message};
    }
    return {};
}

// Points the process-wide storage at a fresh folder for the life of the object.
class ScopedDataTree {
public:
    ScopedDataTree()
        : previous_(Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(dir_.Path() + "/data/")))
    {
    }
    ~ScopedDataTree() { Storage::ReplaceStorage(std::move(previous_)); }
    ScopedDataTree(const ScopedDataTree&) = delete;
    ScopedDataTree& operator=(const ScopedDataTree&) = delete;

    void Put(const std::string& relative, const std::string& bytes) const { dir_.Write("data/" + relative, bytes); }
    std::string Get(const std::string& relative) const { return dir_.Read("data/" + relative); }
    std::string Root() const { return dir_.Path() + "/data/"; }

private:
    TempDirectory dir_;
    std::unique_ptr<Storage::CStorage> previous_;
};
