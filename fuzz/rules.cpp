// Rule files, parsed through the game's own data sources so that include directives reach
// the shipped common rules.
#include "FuzzSupport.h"

#include "CarLogic/LogicEngine/TextParser.h"
#include "GameData/DataLoader.h"
#include "GameData/DataSourceImpl.h"
#include "Platform/MFC/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::CDataTree& tree = Fuzz::CDataTree::Instance();
    tree.Put("GameData/CarLogic/Fuzz.txt", data, size);
    GameData::CDataLoader loader;
    GameData::CDataSourceFactoryImpl factory(loader);
    try {
        CarLogic::LogicEngine::TextParser::ParseRuleFile(CString("Fuzz.txt"), factory);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
