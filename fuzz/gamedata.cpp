// The game's data files: the bytes take the place of each record file in turn.
#include "FuzzSupport.h"

#include "GameData/DataLoader.h"
#include "Platform/MFC/Exception.h"

#include <functional>

namespace {

struct Target {
    const char* path;
    std::function<void(const GameData::CDataLoader&)> load;
};

void LoadRecords(const GameData::CDataLoader& loader)
{
    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    auto cars = loader.LoadAmbientCarSpec();
    GameData::CDataLoader::CheckCrossReferences(*scenarios, *bikes, *cars);
}

const Target targets[] = {
    {"GameData/Scenario.txt", LoadRecords},
    {"GameData/Course/Course01.txt", LoadRecords},
    {"GameData/BikeData.txt", LoadRecords},
    {"GameData/AmbientCarSpec/AmbientCarSpec.txt", LoadRecords},
    {"GameData/AmbientCarSpec/AmbientCarSpec00.txt", LoadRecords},
    {"GameData/AmbientCarSpec/AmbientCarSpec01.txt", LoadRecords},
    {"GameData/AmbientCarSpec/AmbientCarSpec02.txt", LoadRecords},
    {"GameData/AmbientObjectSpec.txt", [](const GameData::CDataLoader& l) { l.LoadAmbientObjectSpecDatas(); }},
    {"GameData/CarLogic/Table.txt", [](const GameData::CDataLoader& l) { l.LoadCarLogicFileTable(); }},
    {"GameData/Credit.txt", [](const GameData::CDataLoader& l) { l.LoadCreditText(); }},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::CDataTree& tree = Fuzz::CDataTree::Instance();
    GameData::CDataLoader loader;
    for (const Target& target : targets) {
        tree.Put(target.path, data, size);
        try {
            target.load(loader);
        } catch (CException* e) {
            e->Delete();
        }
        tree.Restore(target.path);
    }
    return 0;
}
