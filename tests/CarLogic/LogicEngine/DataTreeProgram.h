#pragma once
// A logic program of a rule file of the data tree, read as the world reads it: through a
// factory made for the one program.
#include "CarLogic/LogicEngine/LogicProgram.h"
#include "GameData/DataLoader.h"
#include "GameData/DataSourceImpl.h"

#include <memory>

namespace LogicTest {

inline std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> LoadProgram(CarLogic::IVirtualWorld* world,
                                                                          CarLogic::IDrivableObject* self,
                                                                          const CString& ruleFile,
                                                                          const GameData::CDataLoader& loader)
{
    GameData::CDataSourceFactoryImpl factory(loader);
    return std::make_unique<CarLogic::LogicEngine::CLogicProgram>(world, self, factory, ruleFile);
}

} // namespace LogicTest
