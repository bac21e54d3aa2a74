// Course construction: the world of one run made from the scenario and its course.
#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "DX8/Sprite.h"
#include "Engine/Engine.h"
#include "Engine/Hud/Pointers.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Sequences/EventActivator.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/WorldRandom.h"
#include "GameData/CourseData.h"
#include "GameData/ObjectPool.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Engine {

namespace {

// Fills a placement record for the factory. Preloads and buildings pass a zero place and rotation
// and set the real place later; median pieces and trees pass their place here.
GameData::CAmbientObjectPositionData Placement(int number, double x, double y, int rotation)
{
    GameData::CAmbientObjectPositionData placement;
    placement.ObjectNumber = number;
    placement.X = x;
    placement.Y = y;
    placement.Rotation = rotation;
    return placement;
}

// Each entry in turn is swapped with the entry at a drawn index anywhere in the vector. An empty
// vector draws nothing, since the loop never runs.
void Shuffle(std::vector<int>& items)
{
    std::uint32_t count = static_cast<std::uint32_t>(items.size());
    for (std::size_t b = 0; b < items.size(); ++b)
        std::swap(items[b], items[WorldRandom(count)]);
}

// A walker that finds no place at a position is tried there again with fresh draws; this
// many failures in a row move on, so that a crowded side cannot hold the start-up forever.
constexpr int MaxWalkerRetries = 100;

} // namespace

// Road-local x of the bike's start beside the kerb, worked as an example: an inner edge of 3.0 and
// a half width of 0.4 give -3.0 + 0.4 + 0.1 = -2.5.
double CEngine::GetBikeKerbX() const
{
    // Measured from the kerb's face, not the road's edge: the kerb reaches past the edge, and a
    // bike started inside it would scrape and lose its speed from the first step.
    return -CSAO_Shoulder::GetInnerEdge(*road_) + bike_->GetHalfWidth() + 0.1;
}

bool CEngine::OverlapsAnyObject(const C2DObject& object, bool ignoreBuildings) const
{
    auto overlaps = [&](const CAmbientObject& other) {
        int number = other.GetObjectNumber();
        // With ignoreBuildings set, objects numbered 410 to 419 never count. CreateStreetTrees
        // passes true.
        if (ignoreBuildings && number >= 410 && number <= 419)
            return false;
        // The object may already sit in the list, so comparing addresses keeps it from meeting
        // itself.
        return &other != &object && object.Overlaps(other);
    };
    // While the world is built, only the neighbours along the road; afterwards, everything.
    if (placedOrder_.IsCurrent(allObjects_)) {
        // Near refills the shared placedFound_ buffer, so the found neighbours last only until the
        // next call.
        placedOrder_.Near(object, placedFound_);
        return std::any_of(placedFound_.begin(), placedFound_.end(),
                           [&](const CAmbientObject* other) { return overlaps(*other); });
    }
    // Otherwise every object in allObjects_ is compared, one after another.
    for (int i = 0; i < allObjects_.GetSize(); ++i) {
        if (overlaps(*allObjects_.PeekAt(i)))
            return true;
    }
    return false;
}

void CEngine::BuildWorld()
{
    // From Start until Stop below, the overlap tests of every build step can use the along-road
    // order instead of the whole list.
    placedOrder_.Start(allObjects_);
    PreloadModels();
    if (device_ && !scenario_->SkyObject.empty())
        sky_.reset(device_->CreateFrame(scenario_->SkyObject.c_str()));

    bike_.reset(factory_->CreateBike(*bikeData_));
    // The bike starts at StartPosition along the road. CreateInitialTraffic later reads this place
    // to centre the first cars.
    bike_->SetPosition({GetBikeKerbX(), StartPosition});
    viewer_ = bike_.get();

    // 環境オブジェクト構築
    for (int i = 0; i < course_->Placements.GetSize(); ++i) {
        CSharedPtr<CAmbientObject> object = factory_->CreateObject(*course_->Placements.GetAt(i));
        if (object)
            AddBuildObject(object);
    }

    // コース構築
    // 道路オブジェクト初期化
    road_->Build(*course_, *scenario_);
    // Meshes are made only with a device. The material comes from the pool when there is one, else
    // from DX8's default.
    if (device_)
        road_->CreateMeshes(device_, pool_ ? pool_->GetDefaultMaterial() : DX8::GetDefaultMaterial());
    CreateAmbientObject(900, -1.0, 0.0, 0.0);
    CreateAmbientObject(900, 1.0, 0.0, 0.0);
    // 環境オブジェクト振り分け
    SortObjectsToSides();
    // 車線情報構築
    CreateLanes();
    // 中央分離帯自動生成
    CreateMedianStrip();
    // ビル、街路樹自動生成
    CreateBuildings();
    // Trees are placed after the median and buildings, so their overlap test already sees those
    // objects.
    CreateStreetTrees();
    // The sidewalks must exist before any traffic, because PlaceWalker reads their offsets.
    leftSidewalk_ = road_->CreateSidewalk(false);
    rightSidewalk_ = road_->CreateSidewalk(true);

    // 環境車リスト構築
    CreateInitialTraffic();
    // After Stop, OverlapsAnyObject compares against the whole list again.
    placedOrder_.Stop();
    // イベントリスト構築
    activators_ = std::make_unique<CEventActivatorList>(this, *scenario_);

    // In debug mode, state.txt, when present, replaces the camera values and the bike's viewpoint
    // offset read into them.
    if (debugMode_)
        ReadStateFile();
    // In doubles: any level the option file holds, times 100, is beyond an integer's reach.
    mipLine_ = options_->DisplayLevel * 100.0 * (1.0 / 9.0);
    // device_ may be null here; the indicators are built either way.
    timeLimit_ = std::make_unique<CTimeLimit>(device_, scenario_->TimeLimit);
    distance_ = std::make_unique<CDistanceIndicator>(device_);
    if (device_)
        SetDeviceStates();
    UpdateHeadsUp();
}

void CEngine::PreloadModels()
{
    // 頻繁に使用されるオブジェクトを先読みしてキャッシュに入れとく
    for (const auto& row : kinds_) {
        // row[0] is a kind. Every model of it is made once, with variant 0, and kept in
        // spareCars_.
        for (int model = 0; model < factory_->GetSpecCount(row[0]); ++model) {
            CSharedPtr<CCar> car = factory_->CreateCar(row[0], model, 0);
            if (car)
                spareCars_.Add(car);
        }
    }
    // The numbers are copied, so the course's own list is left as it is.
    std::vector<int> numbers = course_->BuildingNumbers;
    // 401 is listed twice, so two instances of it are held.
    numbers.insert(numbers.end(), {400, 401, 401});
    for (int number : numbers) {
        CSharedPtr<CAmbientObject> object = factory_->CreateObject(Placement(number, 0.0, 0.0, 0));
        if (object)
            spareObjects_.Add(object);
    }
}

void CEngine::SortObjectsToSides()
{
    for (bool left : {true, false}) {
        // The edges are ordered with min and max, so the band is right whichever sign each side's
        // edges have.
        double lo = std::min(road_->GetInnerEdge(left), road_->GetLanesEdge(left));
        double hi = std::max(road_->GetInnerEdge(left), road_->GetLanesEdge(left));
        // The left side's objects go to upObjects_, the right side's to downObjects_.
        CAmbientObjectList& side = left ? upObjects_ : downObjects_;
        for (int i = 0; i < allObjects_.GetSize(); ++i) {
            CSharedPtr<CAmbientObject> object = allObjects_.GetAt(i);
            if (object->IsPassThrough())
                continue;
            double x = object->GetPosition().x;
            double w = object->GetHalfWidth();
            // An object is taken when either end lies strictly inside the band. With lo 2 and hi
            // 8, x 1 and w 1.5 gives ends -0.5 and 2.5, so it is taken. With x 5 and w 10 the ends
            // are -5 and 15, so it is not.
            bool leftEdgeIn = x - w > lo && x - w < hi;
            bool rightEdgeIn = x + w > lo && x + w < hi;
            if (leftEdgeIn || rightEdgeIn)
                side.Add(object);
        }
    }
}

void CEngine::CreateLanes()
{
    int lanes = road_->GetLaneCount();
    // Up lanes come first, with centres at -1 to -n, then the down lanes at 1 to n, giving 2n
    // lanes in all.
    for (int i = 1; i <= lanes; ++i)
        lanes_.push_back(std::make_unique<CLane>(true, road_->GetLaneCenter(-i), road_->GetLaneWidth(), this));
    for (int i = 1; i <= lanes; ++i)
        lanes_.push_back(std::make_unique<CLane>(false, road_->GetLaneCenter(i), road_->GetLaneWidth(), this));
}

void CEngine::CreateMedianStrip()
{
    // Objects numbered 500, 504 and 505 are collected as places where no median piece may stand.
    std::vector<CAmbientObject*> crossings;
    for (int i = 0; i < allObjects_.GetSize(); ++i) {
        CSharedPtr<CAmbientObject> object = allObjects_.GetAt(i);
        int number = object->GetObjectNumber();
        if (number == 500 || number == 504 || number == 505)
            crossings.push_back(object.Get());
    }
    double s = 0.0;
    while (s < road_->GetLength()) {
        // The piece is looked up by the whole metre at s and placed at s + 5.
        int number = course_->GetMedianStrip(static_cast<int>(s));
        CSharedPtr<CAmbientObject> piece = factory_->CreateObject(Placement(number, 0.0, s + 5.0, 0));
        // A piece of no length would never reach the road's end.
        if (!piece || piece->GetLength() <= 0.0) {
            s += 5.0;
            continue;
        }
        // s moves on before the overlap test, so a piece dropped over a crossing still leaves its
        // gap.
        s += piece->GetLength();
        bool overlaps = false;
        for (CAmbientObject* crossing : crossings)
            overlaps = overlaps || piece->Overlaps(*crossing);
        if (!overlaps)
            AddBuildObject(piece);
    }
}

void CEngine::CreateBuildings()
{
    const std::vector<int>& buildings = course_->BuildingNumbers;
    if (buildings.empty())
        return;
    std::uint32_t count = static_cast<std::uint32_t>(buildings.size());
    std::vector<int> working = buildings;
    Shuffle(working);
    // last is not reset between sides, so the right side cannot open with the number the left side
    // ended on.
    int last = -1;
    for (bool left : {true, false}) {
        int rotation = left ? 0 : 180;
        double s = 0.0;
        bool sequence = false;
        std::size_t next = 0;
        while (s < road_->GetLength()) {
            // Draws are random until one fails. After that the shuffled working list is tried in
            // order.
            int number = sequence ? working[next] : buildings[WorldRandom(count)];
            CSharedPtr<CAmbientObject> building = factory_->CreateObject(Placement(number, 0.0, 0.0, rotation));
            bool placed = false;
            if (building && building->GetLength() > 0.0) {
                double half = building->GetHalfWidth() + road_->GetSidewalkWidth();
                double x = left ? road_->GetEdge(true) - half : road_->GetEdge(false) + half;
                // The centre goes half a length ahead, so the building's near end lies at s.
                building->SetPosition({x, s + building->GetHalfLength()});
                // The same number twice in a row is refused, as is any overlap.
                if (number != last && !OverlapsAnyObject(*building, false)) {
                    AddBuildObject(building);
                    s += building->GetLength();
                    last = number;
                    sequence = false;
                    placed = true;
                }
            }
            if (placed)
                continue;
            // On the first failure working is reshuffled and tried from its start.
            if (!sequence) {
                Shuffle(working);
                sequence = true;
                next = 0;
            } else if (++next >= working.size()) {
                s += 5.0;
                sequence = false;
            }
        }
    }
}

void CEngine::CreateStreetTrees()
{
    for (double x : {-15.0, 15.0}) {
        // Spots fall every 50 m from 10, at x = -15 and 15; a 120 m road gets 10, 60 and 110 on
        // each side.
        for (double s = 10.0; s < road_->GetLength(); s += 50.0) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                CSharedPtr<CAmbientObject> tree = factory_->CreateObject(Placement(520, x, s, 0));
                if (tree && !OverlapsAnyObject(*tree, true)) {
                    AddBuildObject(tree);
                    break;
                }
            }
        }
    }
}

void CEngine::CreateInitialTraffic()
{
    int lanes = road_->GetLaneCount();
    double b = bike_->GetPosition().y;
    // Side 1 is the up side, filled first, and side 0 is the down side.
    for (int side : {1, 0}) {
        bool up = side == 1;
        CCarList& cars = up ? upCars_ : downCars_;
        CAmbientObjectList& objects = up ? upObjects_ : downObjects_;
        for (int i = 1; i <= lanes; ++i) {
            int lane = up ? -i : i;
            double laneX = road_->GetLaneCenter(lane);
            // Each lane gets its own list of crosswalk entries. PlaceWalker erases each entry it
            // uses.
            std::vector<double> entries = road_->CrosswalksBetween(b, b + 200.0);
            CSharedPtr<CCar> candidate;
            int retries = 0;
            // Slots run from 100 m behind the bike to under 300 m ahead: with the bike at 1000, y
            // runs from 900 to below 1300.
            int y = static_cast<int>(b - 100.0);
            while (y < static_cast<int>(b + 300.0)) {
                int congestion = scenario_->LookupCongestion(y, up);
                if (!candidate)
                    candidate = CreateRandomCar(laneX);
                if (!candidate)
                    break;
                // The gap and the length are taken now. y advances by both, whether or not the
                // candidate is placed.
                int gap = static_cast<int>(WorldRandom(10)) + 1;
                double length = candidate->GetLength();
                bool walkerWaits = false;
                // congestion works as a percentage: with 30, draws below 30 try a car at this
                // slot.
                if (static_cast<int>(WorldRandom(100)) < congestion) {
                    candidate->SetUpLane(up);
                    candidate->SetPosition({laneX, static_cast<double>(y)});
                    bool free = !candidate->Overlaps(*bike_);
                    for (int j = 0; j < objects.GetSize() && free; ++j)
                        free = !candidate->OverlapsWithMargin(*objects.GetAt(j), 40.0);
                    if (free) {
                        // With driver_ set, the speed is 20 + (draw - 100) * 0.08, so a draw of
                        // 150 gives 24.0.
                        candidate->SetSpeed(driver_ ? 20.0 + (static_cast<int>(WorldRandom(200)) - 100) * 0.08 : 20.0);
                        if (candidate->GetKind() == CCar::KindWalker &&
                            !PlaceWalker(candidate.Get(), side, static_cast<double>(y), entries)) {
                            // A failed walker keeps y where it is. After MaxWalkerRetries failures
                            // in a row the slot is given up.
                            walkerWaits = ++retries < MaxWalkerRetries;
                        } else {
                            bool blocked = false;
                            for (int j = 0; j < cars.GetSize() && !blocked; ++j)
                                blocked = candidate->OverlapsAlongRoad(*cars.GetAt(j), 8.0);
                            for (int j = 0; j < objects.GetSize() && !blocked; ++j)
                                blocked = candidate->OverlapsWithMargin(*objects.GetAt(j), 20.0);
                            if (!blocked) {
                                cars.Add(candidate);
                                // A placed candidate is dropped, so the next slot creates a new
                                // one. An unplaced candidate is kept for the next slot.
                                candidate = CSharedPtr<CCar>();
                            }
                        }
                    }
                }
                if (walkerWaits)
                    continue;
                // The retry count restarts whenever y advances.
                retries = 0;
                y += static_cast<int>(gap + length);
            }
        }
    }
}

void CEngine::WriteStateFile() const
{
    std::FILE* file = std::fopen("state.txt", "w");
    if (!file)
        return;
    D3DXVECTOR3 offset = bike_->GetViewpointOffset();
    // Seven values are written with three decimals, then the camera type, in the order
    // ReadStateFile reads them back.
    for (double value : {cameraDepth_, mipLine_, cameraFov_, zoomFov_, static_cast<double>(offset.x),
                         static_cast<double>(offset.y), static_cast<double>(offset.z)})
        std::fprintf(file, "%5.3f\n", value);
    std::fprintf(file, "%3d\n", cameraType_);
    std::fclose(file);
    bike_->SetViewpointOffset(offset);
}

void CEngine::ReadStateFile()
{
    std::FILE* file = std::fopen("state.txt", "r");
    if (!file)
        return;
    // Values start at their current settings, so a short or missing entry leaves the rest
    // unchanged.
    double values[7] = {cameraDepth_, mipLine_, cameraFov_, zoomFov_, 0.0, 0.0, 0.0};
    D3DXVECTOR3 offset = bike_->GetViewpointOffset();
    values[4] = offset.x;
    values[5] = offset.y;
    values[6] = offset.z;
    // Reading stops at the first value that does not parse.
    for (double& value : values) {
        if (std::fscanf(file, "%lf", &value) != 1)
            break;
    }
    int type = cameraType_;
    if (std::fscanf(file, "%d", &type) == 1)
        cameraType_ = type;
    std::fclose(file);
    // Values are applied only after the file is closed. A missing file changes nothing.
    cameraDepth_ = values[0];
    mipLine_ = values[1];
    cameraFov_ = values[2];
    zoomFov_ = values[3];
    bike_->SetViewpointOffset(D3DXVECTOR3(static_cast<float>(values[4]), static_cast<float>(values[5]),
                                          static_cast<float>(values[6])));
}

} // namespace Engine
