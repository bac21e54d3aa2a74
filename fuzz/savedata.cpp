// The save data and the options, as the game reads them at start-up.
#include "FuzzSupport.h"

#include "GameData/DataLoader.h"
#include "Platform/MFC/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::CDataTree& tree = Fuzz::CDataTree::Instance();
    GameData::CDataLoader loader;
    for (const char* path : {"UserData/UserData.txt", "UserData/Option.txt"}) {
        tree.Put(path, data, size);
        try {
            loader.LoadUserDatas();
            loader.LoadOptionData();
        } catch (CException* e) {
            e->Delete();
        }
        tree.Restore(path);
    }
    return 0;
}
