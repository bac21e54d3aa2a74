// The game's data files. The first byte chooses the file the rest replaces (tools/fuzz gives
// each seed the byte of its own file); records of the other files stay the shipped ones.
#include "FuzzSupport.h"

#include "GameData/DataLoader.h"
#include "Platform/MFC/Exception.h"

namespace {

enum Records { Scenarios, Bikes, Cars, Objects, RuleTable, Credits };

struct Target {
    const char* path;
    Records records;
};

// The order is the seeds' first byte in tools/fuzz.
const Target targets[] = {
    {"GameData/Scenario.txt", Scenarios},
    {"GameData/Course/Course01.txt", Scenarios},
    {"GameData/BikeData.txt", Bikes},
    {"GameData/AmbientCarSpec/AmbientCarSpec.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec00.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec01.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec02.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec03.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec04.txt", Cars},
    {"GameData/AmbientCarSpec/AmbientCarSpec05.txt", Cars},
    {"GameData/AmbientObjectSpec.txt", Objects},
    {"GameData/CarLogic/Table.txt", RuleTable},
    {"GameData/Credit.txt", Credits},
};

void Load(Records records)
{
    GameData::CDataLoader loader;
    switch (records) {
    case Scenarios:
    case Bikes:
    case Cars: {
        // The cross-reference check reads all three.
        auto scenarios = loader.LoadScenarioDatas();
        auto bikes = loader.LoadBikeDatas();
        auto cars = loader.LoadAmbientCarSpec();
        GameData::CDataLoader::CheckCrossReferences(*scenarios, *bikes, *cars);
        break;
    }
    case Objects: loader.LoadAmbientObjectSpecDatas(); break;
    case RuleTable: loader.LoadCarLogicFileTable(); break;
    case Credits: loader.LoadCreditText(); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Target& target = targets[data[0] % std::size(targets)];
    Fuzz::CDataTree& tree = Fuzz::CDataTree::Instance();
    tree.Put(target.path, data + 1, size - 1);
    try {
        Load(target.records);
    } catch (CException* e) {
        e->Delete();
    }
    tree.Restore(target.path);
    return 0;
}
