#include "Communication/Server/GameRules.h"

#include "Communication/DigestList.h"
#include "GameData/DataLoader.h"
#include "Platform/Win32/CodePage.h"
#include "Storage/StorageImplNoPack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace RankingServer {

namespace {

// The bike starts this far along the road, and the run is delivered when it passes this
// far before the road's end.
constexpr double StartPosition = 200.0;
constexpr double GoalBeforeEnd = 300.0;
// The game rounds the road down to whole blocks.
constexpr double RoadBlock = 100.0;

double Distance(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

double RoadLengthFloor(const std::vector<double>& coordinates)
{
    // The road runs along curves from the midpoint of the first leg to the midpoint of the last,
    // so it is at least as long as the straight line between those two; the metre taken off
    // covers the game's sampling of the curve.
    std::size_t points = coordinates.size() / 4;
    if (points < 3)
        return 0.0;
    const double* p = coordinates.data();
    double first[3], last[3];
    for (int axis = 0; axis < 3; ++axis) {
        first[axis] = (p[axis] + p[4 + axis]) / 2.0;
        last[axis] = (p[(points - 2) * 4 + axis] + p[(points - 1) * 4 + axis]) / 2.0;
    }
    double chord = Distance(first, last) - 1.0;
    return chord <= 0.0 ? 0.0 : std::floor(chord / RoadBlock) * RoadBlock;
}

int CCourseRule::FloorMs(int topSpeed) const
{
    if (topSpeed <= 0 || rideLength <= 0.0)
        return 0;
    // Metres over km/h in this order keeps round figures exact.
    return static_cast<int>(rideLength * 3600.0 / topSpeed);
}

CGameRules CGameRules::Load(const std::string& directory)
{
    std::string root = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    // The data classes read through the process-wide storage: it looks at this tree while they do.
    struct Restore {
        std::unique_ptr<Storage::CStorage> previous;
        ~Restore() { Storage::ReplaceStorage(std::move(previous)); }
    } restore{Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(root))};

    CGameRules rules;
    try {
        GameData::CDataLoader loader;
        CDigestList digests;
        loader.CollectDataFiles(
            [&digests](const std::string& name, const Storage::CMemoryBlock& block) { digests.Add(name, block); });
        for (const std::string& name : digests.GetNames())
            rules.digests[name] = digests.Get(name);
        auto scenarios = loader.LoadScenarioDatas();
        for (const auto& scenario : *scenarios) {
            double road = RoadLengthFloor(scenario->Course->Coordinates);
            rules.courses[scenario->ScenarioNumber] = {std::max(road - StartPosition - GoalBeforeEnd, 0.0),
                                                       scenario->TimeLimit * 1000};
        }
        auto bikes = loader.LoadBikeDatas();
        for (const auto& bike : *bikes)
            rules.bikeTopSpeeds[bike->BikeNumber] = bike->TopSpeed;
    } catch (CException* exception) {
        char message[1024] = "";
        exception->GetErrorMessage(message, sizeof message);
        delete exception;
        throw std::runtime_error(Win32::Cp932ToUtf8(message));
    }
    return rules;
}

} // namespace RankingServer
