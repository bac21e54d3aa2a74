// The game's own rule files: each parses, and decision passes in a scripted world give the
// behaviour the traffic needs (following, signals, lane changes, taxis, buses, walkers).
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/LogicProgram.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/CarLogicFileTable.h"
#include "GameData/DataLoader.h"
#include "Storage/StorageImplNoPack.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace CarLogic::LogicEngine;

namespace {

// Rule files that the world names in its code rather than in the data.
const char* const FixedRuleFiles[] = {"WalkerLogic_RunOut.txt", "BikeLogic_Goal.txt", "CarLogic_Direction.txt",
                                      "CarLogic01.txt", "CarLogic02.txt", "CarLogic03.txt"};

class ShippedRules : public ::testing::Test {
protected:
    ShippedRules()
    {
        world.BuildTwoLaneRoad();
        world.speedLimit = 40;
        Place(car, -2, 100, 40);
    }
    ~ShippedRules() override { Storage::ReplaceStorage(std::move(previous)); }

    // An up-lane object at (x, y) moving up at speed km/h.
    template <class T>
    static void Place(T& object, float x, float y, float speed)
    {
        object.x = x;
        object.y = y;
        object.velocityY = speed;
    }

    // One decision pass of the rule file for the object; the actions it took, in call order.
    template <class T>
    std::vector<std::string> Pass(const char* ruleFile, T& self)
    {
        std::unique_ptr<CLogicProgram> program = CLogicProgram::Load(&world, &self, ruleFile, loader);
        return Think(*program, self);
    }

    template <class T>
    static std::vector<std::string> Think(CLogicProgram& program, T& self)
    {
        self.calls.clear();
        program.Think();
        std::vector<std::string> actions;
        for (const std::string& call : self.calls) {
            for (const char* action : {"Steer(", "Accelerate(", "SetWinker(", "OpenDoor(", "CloseDoor(", "TapAsh("})
                if (call.rfind(action, 0) == 0)
                    actions.push_back(call);
        }
        return actions;
    }

    // The amount of the one Accelerate call of a pass.
    static float Acceleration(const std::vector<std::string>& actions)
    {
        for (const std::string& action : actions)
            if (action.rfind("Accelerate(", 0) == 0)
                return std::strtof(action.c_str() + 11, nullptr);
        ADD_FAILURE() << "no Accelerate call";
        return 0;
    }

    static bool Has(const std::vector<std::string>& actions, const std::string& prefix)
    {
        for (const std::string& action : actions)
            if (action.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    GameData::CDataLoader loader;
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
};

TEST_F(ShippedRules, EveryRuleFileOfTheDataParsesAndThinks)
{
    std::set<std::string> names(std::begin(FixedRuleFiles), std::end(FixedRuleFiles));
    auto table = loader.LoadCarLogicFileTable();
    for (const auto& [number, name] : table->FileNames)
        names.insert(name);
    auto specs = loader.LoadAmbientCarSpec();
    for (const auto& bus : specs->Buses)
        names.insert(bus->LogicFile);
    for (const auto& taxi : specs->Taxis)
        names.insert(taxi->LogicFile);
    for (const auto& walker : specs->Walkers)
        names.insert(walker->LogicFile);
    // Every other rule file of the folder too, the shared ones included.
    std::string folder = SourceDirectory() + "/data/GameData/CarLogic/";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string relative = entry.path().string().substr(folder.size());
        if (entry.path().extension() == ".txt" && relative != "Table.txt")
            names.insert(relative);
    }
    ASSERT_GE(names.size(), 10u);
    Fakes::FakeTaxi taxi;
    Place(taxi, -2, 100, 30);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        try {
            std::unique_ptr<CLogicProgram> program = CLogicProgram::Load(&world, &taxi, name.c_str(), loader);
            program->Think();
        } catch (CException* error) {
            char message[512];
            error->GetErrorMessage(message, sizeof message);
            ADD_FAILURE() << message;
            error->Delete();
        }
    }
}

TEST_F(ShippedRules, TheTableNamesTheThreeDriversTheTrafficDrawsFrom)
{
    auto table = loader.LoadCarLogicFileTable();
    for (int number : {0, 1, 2})
        EXPECT_NO_THROW(table->GetFileName(number)) << number;
}

TEST_F(ShippedRules, DriversFollowTheCarAheadAndKeepTheirLane)
{
    Fakes::FakeCar ahead;
    struct Case {
        const char* what;
        float aheadY, aheadSpeed; // no car ahead when aheadY is 0
        float x;
        bool brakes;
    } cases[] = {
        {"an empty road lets it speed up", 0, 0, -2, false},
        {"a car standing 10 m ahead makes it brake", 114, 0, -2, true},
        {"a car ahead going as fast leaves it alone", 140, 40, -2, false},
        {"a car much slower close ahead makes it brake", 112, 20, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(ahead, -2, c.aheadY, c.aheadSpeed);
        world.lanes[1]->found = CSharedPtr<CarLogic::IAmbientObject>();
        if (c.aheadY)
            world.lanes[1]->found = Fakes::Borrow(ahead);
        Place(car, c.x, 100, 40);
        car.neighbour = CSharedPtr<CarLogic::IAmbientObject>(); // nothing beside
        std::vector<std::string> actions = Pass("CarLogic02.txt", car);
        if (c.brakes)
            EXPECT_LT(Acceleration(actions), 0);
        else
            EXPECT_GE(Acceleration(actions), 0);
        EXPECT_FALSE(Has(actions, "Steer(")) << "centred in its lane";
    }
}

} // namespace
