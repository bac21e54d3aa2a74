// The engine on a small course of its own: construction, the world's queries, the traffic
// passes and the collision outcome.
#include "EngineFixture.h"

#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Sequences/Direction.h"
#include "Engine/Sequences/FadeOutDirections.h"
#include "Engine/Sequences/HardCrashDirection.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Taxi.h"
#include "GameData/CourseData.h"
#include "Platform/Win32/User.h"
#include "Sound/SoundInterface.h"
#include "WaveData/SoundDataLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

namespace {

// A sound component that plays nothing; the shutter sound plays for as long as the test says.
class ShutterSound : public ISoundControl, public ISoundChannel, public GameData::ISoundDataLoader {
public:
    void Initialize(void*, unsigned) override {}
    void Release() override {}
    ISoundChannel* CreateChannel() override { return this; }
    bool SetVolume(int, int) override { return true; }
    void SetChannelVolume(int) override {}
    bool PlayHandle(int, unsigned char) override { return true; }
    int Play(IWaveData*, int) override { return ++last_; }
    bool Stop(int) override { return true; }
    int CreateSound(IWaveData*, int) override
    {
        ++last_;
        if (opening_ == "Shutter.wav")
            shutter_ = last_;
        return last_;
    }
    bool ReleaseSound(int) override { return true; }
    int GetFrequency(int) override { return 22050; }
    bool SetFrequency(int, int) override { return true; }
    int IsPlaying(int handle) override { return handle == shutter_ && shutterPlaying; }
    IWaveData* OpenBgm(const CString&) override { return nullptr; }
    IWaveData* OpenSound(const CString& name) override
    {
        opening_ = name.GetString();
        return nullptr;
    }

    bool shutterPlaying = true;

private:
    std::string opening_;
    int last_ = 0;
    int shutter_ = -1;
};

class EngineCourse : public EngineTest::EngineFixture {
protected:
    // A straight course about 1200 m long with one building number, a bus stop and a taxi
    // passenger on the left, and no traffic unless the test asks for it.
    void StartCourse(int upCongestion = 0, int timeLimit = 100)
    {
        auto course = std::make_unique<GameData::CCourseData>();
        course->SpeedLimit = 40;
        course->Coordinates = {0, 0, 0, 0, 0, 0, 400, 0, 0, 0, 800, 0, 0, 0, 1200, 0, 0, 0, 1600, 0};
        course->BuildingNumbers = {410};
        course->Placements.Add(Place(510, -12.0, 300.0));
        course->Placements.Add(Place(600, -11.0, 500.0));
        for (const auto& [number, x, y] : placements)
            course->Placements.Add(Place(number, x, y));
        scenario.Course = std::move(course);
        scenario.TimeLimit = timeLimit;
        scenario.AppearanceRates = {1, 0, 0, 0, 0, 0};
        scenario.SmokingRates = {0, 0, 0, 0, 0, 0};
        scenario.UpCongestion = {{100000, upCongestion}};
        scenario.RoadTexture = scenarios->GetAt(0)->RoadTexture;
        Start(&scenario, 1);
        engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
        Frames(2);
        ASSERT_EQ(engine->GetCurrentDirection(), nullptr);
    }

    static std::unique_ptr<GameData::CAmbientObjectPositionData> Place(int number, double x, double y)
    {
        auto placement = std::make_unique<GameData::CAmbientObjectPositionData>();
        placement->ObjectNumber = number;
        placement->X = x;
        placement->Y = y;
        return placement;
    }

    std::vector<CSharedPtr<Engine::CAmbientObject>> Numbered(int number)
    {
        std::vector<CSharedPtr<Engine::CAmbientObject>> found;
        Engine::CAmbientObjectList* all = engine->GetAllObjects();
        for (int i = 0; i < all->GetSize(); ++i) {
            if (all->GetAt(i)->GetObjectNumber() == number)
                found.push_back(all->GetAt(i));
        }
        return found;
    }

    CSharedPtr<Engine::CCar> AddCar(bool up, double x, double y, double speed)
    {
        CSharedPtr<Engine::CCar> car(new Engine::CCar(Engine::CCar::KindNormalCar));
        car->SetSize(1.7, 4.0, 1.4);
        car->SetUpLane(up);
        car->SetPosition({x, y});
        car->SetSpeed(speed);
        engine->GetCarList(up)->Add(car);
        return car;
    }

    // One frame of the world; the draw calls it made.
    int DrawWorldCalls()
    {
        device->BeginScene();
        engine->DrawWorld();
        d3d->EndScene();
        return device->GetDrawStatistics().DrawCalls;
    }

    // A car of the first kind's first model, which draws something, standing in the list of its side.
    CSharedPtr<Engine::CCar> AddModelledCar(bool up, double x, double y)
    {
        CSharedPtr<Engine::CCar> car = engine->GetFactory()->CreateCar(0, 0, 0);
        car->SetUpLane(up);
        car->SetPosition({x, y});
        engine->GetCarList(up)->Add(car);
        return car;
    }

    GameData::CScenarioData scenario;
    // Roadside objects a test adds to the course: number, x, y.
    std::vector<std::tuple<int, double, double>> placements;
};

TEST_F(EngineCourse, BuildsRoadsideAndLanesFromTheCourse)
{
    StartCourse();
    Engine::CRoad* road = engine->GetRoad();
    double length = road->GetLength();
    ASSERT_GT(length, 0.0);
    EXPECT_EQ(std::fmod(length, 100.0), 0.0);
    EXPECT_FLOAT_EQ(engine->GetGoalPosition(), static_cast<float>(length - 250.0));

    // One building number: one building at the start of the left side, none after it.
    std::vector<CSharedPtr<Engine::CAmbientObject>> buildings = Numbered(410);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_LT(buildings[0]->GetPosition().x, road->GetEdge(true));
    EXPECT_DOUBLE_EQ(buildings[0]->GetPosition().y, buildings[0]->GetHalfLength());

    // Median pieces end to end from the start.
    std::vector<CSharedPtr<Engine::CAmbientObject>> median = Numbered(400);
    ASSERT_FALSE(median.empty());
    std::vector<double> ys;
    for (const auto& piece : median)
        ys.push_back(piece->GetPosition().y);
    std::sort(ys.begin(), ys.end());
    EXPECT_DOUBLE_EQ(ys[0], 5.0);
    for (std::size_t i = 1; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i] - ys[i - 1], median[0]->GetLength(), 1e-9);
    EXPECT_GE(ys.back() + median[0]->GetLength(), length - 5.0);

    // Street trees every 50 m on both sides.
    int left = 0;
    for (const auto& tree : Numbered(520))
        left += tree->GetPosition().x == -15.0;
    EXPECT_EQ(left, static_cast<int>((length - 10.0 - 1e-9) / 50.0) + 1);

    // The bus stop stands beside the up lanes; no congestion, no cars.
    EXPECT_EQ(engine->GetCarList(true)->GetSize(), 0);
    EXPECT_EQ(engine->GetCarList(false)->GetSize(), 0);
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(EngineCourse, EveryDisplayLevelDrawsACarNearOrFar)
{
    // Level 9 draws cars beyond 100 m low; the levels at either end of an integer draw every
    // car in full or every car low.
    struct Row {
        int level;
        bool far;
    } rows[] = {{9, true}, {21474837, false}, {INT_MAX, false}, {INT_MIN, true}};
    for (const Row& row : rows) {
        options.DisplayLevel = row.level;
        StartCourse();
        const double y = engine->GetBike()->GetPosition().y + 150.0;
        CSharedPtr<Engine::CCar> car = AddCar(true, engine->GetRoad()->GetLaneCenter(-2), y, 0.0);
        Frames(1);
        EXPECT_EQ(car->IsFar(), row.far) << row.level;
    }
}

TEST_F(EngineCourse, MedianPiecesSkipCrossingsAndTreesStandBesideBuildings)
{
    placements = {{500, 0.0, 305.0}, {504, 0.0, 605.0}, {410, -15.0, 110.0}, {510, -15.0, 160.0}};
    StartCourse();
    std::vector<CSharedPtr<Engine::CAmbientObject>> median = Numbered(400);
    ASSERT_FALSE(median.empty());
    const double piece = median[0]->GetLength();
    for (int number : {500, 504}) {
        std::vector<CSharedPtr<Engine::CAmbientObject>> crossing = Numbered(number);
        ASSERT_EQ(crossing.size(), 1u) << number;
        bool beyond = false;
        for (const auto& m : median) {
            EXPECT_FALSE(m->Overlaps(*crossing[0])) << number << " at " << m->GetPosition().y;
            beyond = beyond || m->GetPosition().y > crossing[0]->GetPosition().y + crossing[0]->GetHalfLength();
        }
        // The row goes on past it, on its own spacing.
        EXPECT_TRUE(beyond) << number;
    }
    for (const auto& m : median)
        EXPECT_NEAR(std::fmod(m->GetPosition().y - 5.0, piece), 0.0, 1e-6);

    // A street tree is placed over a building, but not over any other object.
    auto treeAt = [this](double y) {
        for (const auto& tree : Numbered(520)) {
            if (tree->GetPosition().x == -15.0 && tree->GetPosition().y == y)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(treeAt(110.0));
    EXPECT_FALSE(treeAt(160.0));
    EXPECT_TRUE(treeAt(210.0));
}

TEST_F(EngineCourse, TheStateFileIsReadOnlyInDebugMode)
{
    std::ofstream("state.txt") << "300.000\n100.000\n1.047\n0.524\n7.000\n6.000\n5.000\n  0\n";
    StartCourse();
    D3DXVECTOR3 offset = engine->GetBike()->GetViewpointOffset();
    EXPECT_NE(offset.x, 7.0f);
    engine.reset();
    scenario = GameData::CScenarioData{};
    debug = true;
    StartCourse();
    offset = engine->GetBike()->GetViewpointOffset();
    EXPECT_EQ(offset.x, 7.0f);
    EXPECT_EQ(offset.y, 6.0f);
    EXPECT_EQ(offset.z, 5.0f);
}

TEST_F(EngineCourse, LanesAndTheirNeighbours)
{
    StartCourse();
    Engine::CRoad* road = engine->GetRoad();
    int c = road->GetLaneCount();
    auto offset = [](const CSharedPtr<CarLogic::ILane>& lane) { return lane ? lane->GetOffset() : 999.0; };
    float curb = static_cast<float>(road->GetLaneCenter(-1));
    float inner = static_cast<float>(road->GetLaneCenter(-c));
    float right = static_cast<float>(road->GetLaneCenter(1));
    float rightInner = static_cast<float>(road->GetLaneCenter(c));
    // The start closes the curb lane, the bike's lane, for the run.
    EXPECT_TRUE(engine->GetLane(curb, 0).IsNull());
    engine->SetReevaluate(false);
    EXPECT_DOUBLE_EQ(offset(engine->GetLane(curb, 0)), road->GetLaneCenter(-1));
    EXPECT_TRUE(engine->GetLane(curb, 1).IsNull());
    EXPECT_DOUBLE_EQ(offset(engine->GetLane(curb, 2)), road->GetLaneCenter(-2));
    EXPECT_TRUE(engine->GetLane(inner, 2).IsNull());
    EXPECT_TRUE(engine->GetLane(right, 2).IsNull());
    EXPECT_DOUBLE_EQ(offset(engine->GetLane(right, 1)), road->GetLaneCenter(2));
    EXPECT_TRUE(engine->GetLane(rightInner, 1).IsNull());
    EXPECT_TRUE(engine->GetLane(0.0f, 0).IsNull());
    EXPECT_TRUE(engine->GetLane(curb, 0)->IsUpLane());
    EXPECT_FALSE(engine->GetLane(right, 0)->IsUpLane());

    // Closing the curb lane hides lane -1 only.
    engine->SetReevaluate(true);
    EXPECT_TRUE(engine->GetLane(curb, 0).IsNull());
    EXPECT_FALSE(engine->GetLane(right, 0).IsNull());
    engine->SetReevaluate(false);
    EXPECT_FALSE(engine->GetLane(curb, 0).IsNull());

    EXPECT_LT(engine->GetSidewalk(0)->GetOffset(), -road->GetHalfWidth());
    EXPECT_GT(engine->GetSidewalk(1)->GetOffset(), road->GetHalfWidth());
}

TEST_F(EngineCourse, SearchesAlongTheRoad)
{
    StartCourse();
    // The bus stop and the passenger stand on the left: found for the up side only.
    EXPECT_FALSE(engine->FindBusStop(0.0f, 1000.0f, true).IsNull());
    EXPECT_TRUE(engine->FindBusStop(0.0f, 1000.0f, false).IsNull());
    EXPECT_TRUE(engine->FindBusStop(301.0f, 1000.0f, true).IsNull());
    CSharedPtr<CarLogic::IAmbientObject> visitor = engine->FindTaxiVisitor(400.0f, 600.0f, true);
    ASSERT_FALSE(visitor.IsNull());
    std::vector<CSharedPtr<Engine::CAmbientObject>> passengers = Numbered(600);
    ASSERT_EQ(passengers.size(), 1u);
    EXPECT_EQ(engine->GetTaxiPassenger(passengers[0].Get()).Get(), passengers[0].Get());
    EXPECT_TRUE(engine->GetTaxiPassenger(Numbered(410)[0].Get()).IsNull());
    EXPECT_EQ(engine->GetSpeedLimit(0.0f), 40);
    EXPECT_FALSE(engine->IsFreeAt(-5.0, -1.0));
    EXPECT_TRUE(engine->IsFreeAt(-5.0, 600.0));
}

TEST_F(EngineCourse, LaneSearchSeesTheNearestButNeverTheSearcher)
{
    StartCourse();
    Engine::CRoad* road = engine->GetRoad();
    double lane = road->GetLaneCenter(-2);
    double width = road->GetLaneWidth();
    CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 300.0, 30.0);
    CSharedPtr<Engine::CCar> near = AddCar(true, lane, 320.0, 30.0);
    CSharedPtr<Engine::CCar> far = AddCar(true, lane, 340.0, 30.0);
    CarLogic::IAmbientObject* self = searcher.Get();
    CSharedPtr<CarLogic::IAmbientObject> found = engine->FindAmbientObject(self, true, lane, width, 290.0, 400.0);
    EXPECT_EQ(found.Get(), static_cast<CarLogic::IAmbientObject*>(near.Get()));
    found = engine->FindAmbientObject(self, true, lane, width, 295.0, 305.0);
    EXPECT_TRUE(found.IsNull());

    // The bike counts only when it is ahead in the searcher's lane.
    Engine::CBike* bike = engine->GetBike();
    bike->SetPosition({lane, 310.0});
    found = engine->FindAmbientObject(self, true, lane, width, 290.0, 400.0);
    EXPECT_EQ(found.Get(), static_cast<CarLogic::IAmbientObject*>(static_cast<CarLogic::IAmbientCar*>(bike)));
    bike->SetPosition({lane, 290.0});
    found = engine->FindAmbientObject(self, true, lane, width, 280.0, 400.0);
    EXPECT_EQ(found.Get(), static_cast<CarLogic::IAmbientObject*>(near.Get()));

    // On the shoulder the bike is in no lane, so not in the lane of a searcher off the lanes.
    double shoulder = -road->GetHalfWidth() + 0.15;
    CSharedPtr<Engine::CCar> walker = AddCar(true, shoulder, 600.0, 0.0);
    bike->SetPosition({shoulder, 620.0});
    found = engine->FindAmbientObject(walker.Get(), true, shoulder, 1.0, 600.0, 700.0);
    EXPECT_TRUE(found.IsNull());
}

TEST_F(EngineCourse, LaneSearchSeesCarsMovedOrPutInSinceTheLastSearch)
{
    StartCourse();
    const double lane = engine->GetRoad()->GetLaneCenter(-2);
    const double width = engine->GetRoad()->GetLaneWidth();
    CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 100.0, 0.0);
    CSharedPtr<Engine::CCar> first = AddCar(true, lane, 300.0, 0.0);
    CSharedPtr<Engine::CCar> second = AddCar(true, lane, 500.0, 0.0);
    AddCar(true, lane, 900.0, 0.0);
    CarLogic::IAmbientObject* self = searcher.Get();
    auto nearest = [&] { return engine->FindAmbientObject(self, true, lane, width, 100.0, 400.0).Get(); };
    auto logical = [](const CSharedPtr<Engine::CCar>& car) { return static_cast<CarLogic::IAmbientObject*>(car.Get()); };
    EXPECT_EQ(nearest(), logical(first));

    // The other moved into the window, nearer.
    second->SetPosition({lane, 200.0});
    EXPECT_EQ(nearest(), logical(second));

    // A car made nearer still, then put in the list instead of the other: the list is as long
    // as before, and no car of it has moved.
    CSharedPtr<Engine::CCar> third(new Engine::CCar(Engine::CCar::KindNormalCar));
    third->SetSize(1.7, 4.0, 1.4);
    third->SetUpLane(true);
    third->SetPosition({lane, 150.0});
    EXPECT_EQ(nearest(), logical(second));
    engine->GetCarList(true)->Remove(second.Get());
    engine->GetCarList(true)->Add(third);
    EXPECT_EQ(nearest(), logical(third));
    // Reaching along much of the road: seen wherever the window is.
    third->SetSize(1.7, 2000.0, 1.4);
    third->SetPosition({lane, 1000.0});
    EXPECT_EQ(engine->FindAmbientObject(self, true, lane, width, 100.0, 120.0).Get(), logical(third));
}

TEST_F(EngineCourse, LaneSearchSeesACarMovedSidewaysIntoTheLane)
{
    StartCourse();
    Engine::CRoad* road = engine->GetRoad();
    const double lane = road->GetLaneCenter(-2);
    const double width = road->GetLaneWidth();
    CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 100.0, 0.0);
    CSharedPtr<Engine::CCar> beside = AddCar(true, road->GetLaneCenter(-1), 150.0, 0.0);
    CarLogic::IAmbientObject* self = searcher.Get();
    EXPECT_TRUE(engine->FindAmbientObject(self, true, lane, width, 100.0, 200.0).IsNull());
    // Changing lanes moves a car across the road only.
    beside->SetPosition({lane, 150.0});
    EXPECT_EQ(engine->FindAmbientObject(self, true, lane, width, 100.0, 200.0).Get(),
              static_cast<CarLogic::IAmbientObject*>(beside.Get()));
    beside->SetPosition({road->GetLaneCenter(-3), 150.0});
    EXPECT_TRUE(engine->FindAmbientObject(self, true, lane, width, 100.0, 200.0).IsNull());
}

TEST_F(EngineCourse, LaneSearchTiesGoToTheEarlierInItsListAndToTheRoadsideOverCars)
{
    StartCourse();
    Engine::CRoad* road = engine->GetRoad();
    const double lane = road->GetLaneCenter(-2);
    const double width = road->GetLaneWidth();
    auto logical = [](Engine::C2DObject* object) { return dynamic_cast<CarLogic::IAmbientObject*>(object); };
    // From a searcher at 300 the edges of a 4 m car at 280 and of one at 320 are both 18 m off:
    // whichever of the two is earlier in the list is the answer, wherever it stands.
    for (bool aheadFirst : {false, true}) {
        engine->GetCarList(true)->RemoveAll();
        CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 300.0, 0.0);
        CSharedPtr<Engine::CCar> first = AddCar(true, lane, aheadFirst ? 320.0 : 280.0, 0.0);
        CSharedPtr<Engine::CCar> second = AddCar(true, lane, aheadFirst ? 280.0 : 320.0, 0.0);
        EXPECT_EQ(engine->FindAmbientObject(searcher.Get(), true, lane, width, 250.0, 400.0).Get(),
                  logical(first.Get()))
            << aheadFirst;
    }
    // The same of two roadside objects.
    for (bool aheadFirst : {false, true}) {
        std::vector<CSharedPtr<Engine::CAmbientObject>> objects;
        for (double y : {aheadFirst ? 320.0 : 280.0, aheadFirst ? 280.0 : 320.0}) {
            objects.emplace_back(new Engine::CAmbientObject(nullptr));
            objects.back()->SetSize(1.0, 4.0, 1.0);
            objects.back()->SetPosition({lane, y});
            engine->AddObject(objects.back());
        }
        engine->GetCarList(true)->RemoveAll();
        CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 300.0, 0.0);
        EXPECT_EQ(engine->FindAmbientObject(searcher.Get(), true, lane, width, 250.0, 400.0).Get(),
                  logical(objects.front().Get()))
            << aheadFirst;
        for (const auto& object : objects)
            engine->RemoveObject(object.Get());
    }
    // A roadside object as far off keeps the tie against both cars.
    engine->GetCarList(true)->RemoveAll();
    CSharedPtr<Engine::CCar> searcher = AddCar(true, lane, 300.0, 0.0);
    AddCar(true, lane, 280.0, 0.0);
    CSharedPtr<Engine::CAmbientObject> object(new Engine::CAmbientObject(nullptr));
    object->SetSize(1.0, 4.0, 1.0);
    object->SetPosition({lane, 320.0});
    engine->AddObject(object);
    AddCar(true, lane, 320.0, 0.0);
    EXPECT_EQ(engine->FindAmbientObject(searcher.Get(), true, lane, width, 250.0, 400.0).Get(),
              logical(object.Get()));
}

TEST_F(EngineCourse, TheBikeMeetsRoadsideObjectsMovedOrAddedSinceTheLastStep)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    Engine::CRoad* road = engine->GetRoad();
    const double lane = road->GetLaneCenter(-2);
    bike->SetPosition({lane, 600.0});
    bike->SetHeading(0.0);
    auto addStop = [this](double x, double y) {
        GameData::CAmbientObjectPositionData placement;
        placement.ObjectNumber = 510;
        placement.X = x;
        placement.Y = y;
        CSharedPtr<Engine::CAmbientObject> stop = engine->GetFactory()->CreateObject(placement);
        engine->AddObject(stop);
        return stop;
    };
    // How far the bike gets in one movement pass at 36 km/h (0.2 m a step).
    auto advance = [&] {
        const double from = bike->GetPosition().y;
        bike->SetSpeed(36.0);
        engine->MovementPass(1);
        return bike->GetPosition().y - from;
    };
    CSharedPtr<Engine::CAmbientObject> stop = addStop(lane, 700.0);
    ASSERT_FALSE(stop->IsPassThrough());
    EXPECT_NEAR(advance(), 0.2, 1e-9);

    // Moved to 0.05 m before the bike's front: the clip stops the bike within a few millimetres
    // of it.
    auto before = [&](const Engine::C2DObject& object) {
        return bike->GetPosition().y + bike->GetHalfLength() + object.GetHalfLength() + 0.05;
    };
    stop->SetPosition({lane, before(*stop)});
    EXPECT_NEAR(advance(), 0.05, 0.002);

    // Taken away, and one put far behind instead.
    engine->RemoveObject(stop.Get());
    CSharedPtr<Engine::CAmbientObject> behind = addStop(lane, 100.0);
    EXPECT_NEAR(advance(), 0.2, 1e-9);
    // One made where the bike will be 0.05 m short of it after another step ...
    GameData::CAmbientObjectPositionData placement;
    placement.ObjectNumber = 510;
    placement.X = lane;
    placement.Y = before(*stop) + 0.2;
    CSharedPtr<Engine::CAmbientObject> ahead = engine->GetFactory()->CreateObject(placement);
    EXPECT_NEAR(advance(), 0.2, 1e-9);
    // ... and put in the place of the one behind: the list is as long as before, and nothing
    // of it has moved.
    engine->RemoveObject(behind.Get());
    engine->AddObject(ahead);
    EXPECT_NEAR(advance(), 0.05, 0.002);
}

TEST_F(EngineCourse, MovementStopsACarBehindASlowerOne)
{
    StartCourse();
    double lane = engine->GetRoad()->GetLaneCenter(-2);
    CSharedPtr<Engine::CCar> slow = AddCar(true, lane, 260.0, 0.0);
    CSharedPtr<Engine::CCar> fast = AddCar(true, lane, 260.0 - 4.0 - 0.01, 90.0);
    engine->MovementPass(1);
    EXPECT_DOUBLE_EQ(slow->GetPosition().y, 260.0);
    EXPECT_NEAR(fast->GetPosition().y, 260.0 - 4.0 - 0.001, 1e-9);
    EXPECT_EQ(fast->GetSpeed(), 0.0);

    // The down side moves towards decreasing road position.
    double down = engine->GetRoad()->GetLaneCenter(2);
    CSharedPtr<Engine::CCar> oncoming = AddCar(false, down, 400.0, 36.0);
    engine->MovementPass(0);
    EXPECT_NEAR(oncoming->GetPosition().y, 400.0 - 0.2, 1e-6);
}

TEST_F(EngineCourse, AfterAnOvertakeTheCarNowAheadMovesFirst)
{
    StartCourse();
    for (bool up : {true, false}) {
        const double lane = engine->GetRoad()->GetLaneCenter(up ? -2 : 2);
        const double ahead = up ? 1.0 : -1.0;
        const double base = up ? 260.0 : 400.0;
        // 36 km/h: 0.2 m a step.
        CSharedPtr<Engine::CCar> first = AddCar(up, lane, base, 36.0);
        CSharedPtr<Engine::CCar> second = AddCar(up, lane, base - ahead * 10.0, 36.0);
        engine->MovementPass(up ? 1 : 0);
        // The second is now 0.1 m ahead of the first: it moves away before the first follows.
        first->SetPosition({lane, base});
        second->SetPosition({lane, base + ahead * 4.1});
        engine->MovementPass(up ? 1 : 0);
        EXPECT_NEAR(second->GetPosition().y, base + ahead * 4.3, 1e-9) << up;
        EXPECT_NEAR(first->GetPosition().y, base + ahead * 0.2, 1e-9) << up;
        engine->GetCarList(up)->Remove(first.Get());
        engine->GetCarList(up)->Remove(second.Get());
    }
}

TEST_F(EngineCourse, MovementStopsACarTurningIntoTheCarBesideIt)
{
    StartCourse();
    const double lane = engine->GetRoad()->GetLaneCenter(-2);
    CSharedPtr<Engine::CCar> turning = AddCar(true, lane, 300.0, 36.0);
    turning->SetHeading(0.5);
    float vx = 0.0f;
    float vy = 0.0f;
    turning->GetVelocity(vx, vy);
    const double across = vx / 3.6 * Engine::CEngine::StepTime;
    ASSERT_GT(std::fabs(across), 0.05);
    // Alongside, 0.05 m off on the side it turns to.
    const double side = across > 0.0 ? 1.0 : -1.0;
    AddCar(true, lane + side * (turning->GetWidth() + 0.05), 300.0, 36.0);
    engine->MovementPass(1);
    EXPECT_NEAR(turning->GetPosition().x - lane, side * 0.049, 1e-9);
}

TEST_F(EngineCourse, APushOutOfAnOverlapIsStillClippedByTheCarItIsPushedTowards)
{
    // A car driving into a standing one it overlaps by 1.5 m is pushed back towards a standing
    // car 1.4 m behind it: far more than its own move, which would never have reached that one.
    StartCourse();
    double lane = engine->GetRoad()->GetLaneCenter(-2);
    CSharedPtr<Engine::CCar> ahead = AddCar(true, lane, 500.0, 0.0);
    CSharedPtr<Engine::CCar> overlapping = AddCar(true, lane, 500.0 - 4.0 + 1.5, 36.0);
    CSharedPtr<Engine::CCar> behind = AddCar(true, lane, overlapping->GetPosition().y - 4.0 - 1.4, 0.0);
    engine->MovementPass(1);
    EXPECT_DOUBLE_EQ(ahead->GetPosition().y, 500.0);
    EXPECT_NEAR(overlapping->GetPosition().y, behind->GetPosition().y + 4.0 + 0.001, 1e-9);
    EXPECT_FALSE(overlapping->Overlaps(*behind));
}

TEST_F(EngineCourse, ASidewaysPushOutOfAnOverlapIsStillClippedByTheCarBeside)
{
    // A car driving straight on, overlapping the one on its left by 0.8 m across the road, is
    // pushed right towards a car 0.6 m beside it: further than its own move reaches across.
    StartCourse();
    double lane = engine->GetRoad()->GetLaneCenter(-2);
    CSharedPtr<Engine::CCar> left = AddCar(true, lane, 500.0, 0.0);
    CSharedPtr<Engine::CCar> pushed = AddCar(true, lane + 1.7 - 0.8, 499.9, 36.0);
    CSharedPtr<Engine::CCar> right = AddCar(true, lane + 1.7 - 0.8 + 1.7 + 0.6, 499.8, 0.0);
    engine->MovementPass(1);
    EXPECT_NEAR(pushed->GetPosition().x, right->GetPosition().x - 1.7 - 0.001, 1e-9);
    EXPECT_FALSE(pushed->Overlaps(*right));
    EXPECT_DOUBLE_EQ(right->GetPosition().x, lane + 1.7 - 0.8 + 1.7 + 0.6);
}

TEST_F(EngineCourse, BeingPushedOutOfAnOverlapIsNoCollision)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    double lane = engine->GetRoad()->GetLaneCenter(-2);
    bike->SetPosition({lane, 250.0});
    bike->SetSpeed(30.0);
    double durability = bike->GetDurability();
    // A standing car overlapping the bike's right side by 0.1 m.
    AddCar(true, lane + bike->GetHalfWidth() + 0.85 - 0.1, 250.0, 0.0);
    engine->MovementPass(1);
    EXPECT_NEAR(bike->GetPosition().x, lane - 0.1, 1e-9);
    EXPECT_GT(bike->GetPosition().y, 250.0);
    EXPECT_EQ(bike->GetDurability(), durability);
    EXPECT_EQ(bike->GetShakeTime(), 0.0);
    EXPECT_EQ(bike->GetSpeed(), 30.0);
}

TEST_F(EngineCourse, FullThrottleFromTheStartMeetsNothingForFiveSeconds)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    double durability = bike->GetDurability();
    // Past the second in which the input is pulled back to the centre.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Frames(1);
    mouse.SetCursorPos(320, 288 - 80);
    double speed = bike->GetSpeed();
    for (int frame = 0; frame < 5 * 50; ++frame) {
        Frames(1);
        ASSERT_EQ(bike->GetShakeTime(), 0.0) << frame;
        ASSERT_GE(bike->GetSpeed(), speed) << frame;
        speed = bike->GetSpeed();
    }
    EXPECT_EQ(bike->GetDurability(), durability);
    EXPECT_GT(speed, 30.0);
}

// Every roadside object, car and the bike, by position, after a number of world steps.
std::vector<double> WorldAfter(Engine::CEngine& engine, int steps)
{
    for (int i = 0; i < steps; ++i)
        engine.Update();
    std::vector<double> positions;
    auto add = [&positions](const Engine::C2DObject& object) {
        positions.push_back(object.GetPosition().x);
        positions.push_back(object.GetPosition().y);
    };
    Engine::CAmbientObjectList* objects = engine.GetAllObjects();
    for (int i = 0; i < objects->GetSize(); ++i)
        add(*objects->GetAt(i));
    for (bool up : {true, false}) {
        Engine::CCarList* cars = engine.GetCarList(up);
        positions.push_back(cars->GetSize());
        for (int i = 0; i < cars->GetSize(); ++i)
            add(*cars->GetAt(i));
    }
    add(*engine.GetBike());
    return positions;
}

TEST_F(EngineCourse, TheSameSeedBuildsTheSameCourseAndTrafficBitForBit)
{
    // The first shipped scenario with its own traffic, a minute of world steps.
    sequences = false;
    seed = 1234u;
    Start(0);
    std::vector<double> first = WorldAfter(*engine, 3000);
    Start(0);
    std::vector<double> second = WorldAfter(*engine, 3000);
    ASSERT_GT(first.size(), 200u);
    EXPECT_EQ(first, second);
    seed = 4321u;
    Start(0);
    EXPECT_NE(WorldAfter(*engine, 3000), first);
}

// The number of roadside objects and starting cars, and a digest of their numbers and places in
// list order.
std::pair<std::size_t, std::uint64_t> BuiltWorld(Engine::CEngine& engine)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const void* data, std::size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    auto place = [&add](const Engine::C2DObject& object) {
        const Engine::C2DPoint position = object.GetPosition();
        add(&position.x, sizeof position.x);
        add(&position.y, sizeof position.y);
    };
    std::size_t count = 0;
    Engine::CAmbientObjectList* objects = engine.GetAllObjects();
    for (int i = 0; i < objects->GetSize(); ++i, ++count) {
        const int number = objects->PeekAt(i)->GetObjectNumber();
        add(&number, sizeof number);
        place(*objects->PeekAt(i));
    }
    for (bool up : {true, false}) {
        Engine::CCarList* cars = engine.GetCarList(up);
        for (int i = 0; i < cars->GetSize(); ++i, ++count)
            place(*cars->PeekAt(i));
    }
    return {count, hash};
}

TEST_F(EngineCourse, TheShippedCoursesAreBuiltAsTheyWere)
{
    // Taken from the build that looked at every placed object for each new one: a build that
    // looks only along the road near it must place the same objects at the same places.
    const std::pair<std::size_t, std::uint64_t> expected[] = {
        {570u, 0x3ca7f3d8af7debf2ull},
        {707u, 0xcbd255bee5c05707ull},
        {819u, 0x92f23682886cda73ull},
    };
    sequences = false;
    seed = 1234u;
    ASSERT_EQ(static_cast<std::size_t>(scenarios->GetSize()), std::size(expected));
    for (int i = 0; i < scenarios->GetSize(); ++i) {
        Start(i);
        std::pair<std::size_t, std::uint64_t> built = BuiltWorld(*engine);
        EXPECT_EQ(built, expected[i]) << "scenario " << i + 1;
    }
}

TEST_F(EngineCourse, CullingKeepsTheStretchAroundTheBike)
{
    StartCourse();
    double b = engine->GetBike()->GetPosition().y;
    double lane = engine->GetRoad()->GetLaneCenter(-2);
    CSharedPtr<Engine::CCar> behind = AddCar(true, lane, b - 110.0, 0.0);
    CSharedPtr<Engine::CCar> ahead = AddCar(true, lane, b + 310.0, 0.0);
    CSharedPtr<Engine::CCar> wide = AddCar(true, -25.0, b + 50.0, 0.0);
    AddCar(true, lane, b - 110.5, 0.0);
    AddCar(true, lane, b + 310.5, 0.0);
    AddCar(true, -25.5, b + 80.0, 0.0);
    engine->SpawnAndCullPass(1);
    Engine::CCarList* cars = engine->GetCarList(true);
    ASSERT_EQ(cars->GetSize(), 3);
    EXPECT_EQ(cars->GetAt(0).Get(), behind.Get());
    EXPECT_EQ(cars->GetAt(1).Get(), ahead.Get());
    EXPECT_EQ(cars->GetAt(2).Get(), wide.Get());
}

TEST_F(EngineCourse, SpawningFillsTheSideUpToItsCongestion)
{
    // Three lanes and a congestion of 10: twelve cars, at most three a pass.
    StartCourse(10);
    engine->SetReevaluate(false);
    Engine::CCarList* cars = engine->GetCarList(true);
    cars->RemoveAll();
    engine->SpawnAndCullPass(1);
    EXPECT_GE(cars->GetSize(), 1);
    EXPECT_LE(cars->GetSize(), 3);

    // Cars near the bike, clear of the places where new ones enter (100 m away).
    double b = engine->GetBike()->GetPosition().y;
    double lane = engine->GetRoad()->GetLaneCenter(-3);
    for (int held : {11, 12}) {
        cars->RemoveAll();
        for (int k = 0; k < held; ++k)
            AddCar(true, lane, b - 55.0 + 10.0 * k, 0.0);
        for (int pass = 0; pass < 5; ++pass)
            engine->SpawnAndCullPass(1);
        EXPECT_LE(cars->GetSize(), 12) << held;
    }

    // With the curb lane closed no new car enters lane -1.
    engine->SetReevaluate(true);
    cars->RemoveAll();
    for (int pass = 0; pass < 30; ++pass)
        engine->SpawnAndCullPass(1);
    EXPECT_GT(cars->GetSize(), 0);
    for (int i = 0; i < cars->GetSize(); ++i)
        EXPECT_NE(engine->GetRoad()->GetLaneIndex(cars->GetAt(i)->GetPosition().x), -1);
}

TEST_F(EngineCourse, TrafficInOneLaneDoesNotKeepNewCarsOutOfTheNext)
{
    StartCourse(30);
    engine->SetReevaluate(false);
    Engine::CCarList* cars = engine->GetCarList(true);
    cars->RemoveAll();
    // Lane -3 is full where new cars enter, about 100 m either side of the bike.
    double b = engine->GetBike()->GetPosition().y;
    double inner = engine->GetRoad()->GetLaneCenter(-3);
    for (double d : {92.0, 98.0, 104.0, 110.0}) {
        AddCar(true, inner, b - d, 0.0);
        AddCar(true, inner, b + d, 0.0);
    }
    for (int pass = 0; pass < 10; ++pass)
        engine->SpawnAndCullPass(1);
    std::vector<CSharedPtr<Engine::CCar>> added;
    for (int i = 8; i < cars->GetSize(); ++i)
        added.push_back(cars->GetAt(i));
    ASSERT_FALSE(added.empty());
    // Within a lane the margin along the road still holds.
    Engine::CRoad* road = engine->GetRoad();
    for (const auto& car : added) {
        EXPECT_NE(road->GetLaneIndex(car->GetPosition().x), -3);
        for (const auto& other : added) {
            if (other.Get() != car.Get() && other->GetPosition().x == car->GetPosition().x) {
                EXPECT_GE(std::fabs(other->GetPosition().y - car->GetPosition().y),
                          8.0 + car->GetHalfLength() + other->GetHalfLength());
            }
        }
    }
}

TEST_F(EngineCourse, BikeStoppedOnlyAtTheKerbOfAnOuterLane)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    Engine::CRoad* road = engine->GetRoad();
    const double h = road->GetHalfWidth();
    const struct {
        double x, speed;
        bool stopped;
    } cases[] = {
        {-h + 1.0, 0.0, true},                    // at the left kerb
        {-h + 1.0, 0.5, true},                    // 0.5 km/h still counts as standing
        {-h + 1.0, 0.6, false},                   // moving
        {-h + 1.6, 0.0, false},                   // lane -1, but not at the kerb
        {road->GetLaneCenter(-2), 0.0, false},    // an inner lane
        {h - 1.3, 0.0, true},                     // at the right kerb
        {road->GetLaneCenter(1), 0.0, false},     // lane 1 away from the kerb
        {-h + 0.1, 0.0, false},                   // on the shoulder: no lane
    };
    for (const auto& c : cases) {
        bike->SetPosition({c.x, 300.0});
        bike->SetSpeed(c.speed);
        EXPECT_EQ(engine->IsBikeStopped(), c.stopped) << c.x << " " << c.speed;
    }
}

TEST_F(EngineCourse, ClosingTheCurbLaneClearsTheCarsAroundTheBike)
{
    StartCourse();
    engine->SetReevaluate(false);
    Engine::CRoad* road = engine->GetRoad();
    double b = engine->GetBike()->GetPosition().y;
    CSharedPtr<Engine::CCar> curbBehind = AddCar(true, road->GetLaneCenter(-1), b - 50.0, 0.0);
    CSharedPtr<Engine::CCar> curbAhead = AddCar(true, road->GetLaneCenter(-1), b + 50.0, 0.0);
    CSharedPtr<Engine::CCar> besideBike = AddCar(true, road->GetLaneCenter(-2), b + 3.0, 0.0);
    CSharedPtr<Engine::CCar> innerBehind = AddCar(true, road->GetLaneCenter(-3), b - 50.0, 0.0);
    CSharedPtr<Engine::CCar> oncoming = AddCar(false, road->GetLaneCenter(1), b, 0.0);
    engine->SetReevaluate(true);
    Engine::CCarList* up = engine->GetCarList(true);
    std::vector<Engine::CCar*> kept;
    for (int i = 0; i < up->GetSize(); ++i)
        kept.push_back(up->GetAt(i).Get());
    EXPECT_EQ(kept, (std::vector<Engine::CCar*>{curbAhead.Get(), innerBehind.Get()}));
    EXPECT_EQ(engine->GetCarList(false)->GetSize(), 1);
}

TEST_F(EngineCourse, RefreshMovesTheTrafficButNotTheClockAndPlaceObjectsPutsTheBikeBack)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    CSharedPtr<Engine::CCar> car = AddCar(true, engine->GetRoad()->GetLaneCenter(-3), 400.0, 36.0);
    double elapsed = engine->GetElapsedTime();
    double remaining = engine->GetRemainingTime();
    double bikeY = bike->GetPosition().y;
    engine->Refresh();
    EXPECT_NEAR(car->GetPosition().y, 400.0 + 0.2, 1e-9);
    EXPECT_EQ(engine->GetElapsedTime(), elapsed);
    EXPECT_EQ(engine->GetRemainingTime(), remaining);
    EXPECT_EQ(bike->GetPosition().y, bikeY);

    // Off the road, turned and moving: back at the kerb, standing and straight.
    double kerbX = bike->GetPosition().x;
    bike->SetPosition({3.0, 700.0});
    bike->SetSpeed(40.0);
    bike->SetHeading(0.3);
    bike->AdvanceTime();
    bike->TakeDamage(0.2, 0.0);
    engine->PlaceObjects();
    EXPECT_EQ(bike->GetPosition().x, kerbX);
    EXPECT_EQ(bike->GetPosition().y, 700.0);
    EXPECT_EQ(bike->GetSpeed(), 0.0);
    EXPECT_EQ(bike->GetHeading(), 0.0);
    EXPECT_EQ(bike->GetShakeTime(), 0.0);

    // The culling switch answers with its old value.
    EXPECT_TRUE(engine->SetFlag(false));
    EXPECT_FALSE(engine->SetFlag(true));
}

// After a hard crash the bike is put back at the kerb where it stood: never inside a car,
// whether one of the traffic or one parked at the kerb, and it stays clear while it stands.
TEST_F(EngineCourse, TheBikeIsPutBackWhereNoCarStands)
{
    placements = {{590, -9.0, 600.0}, {590, -9.0, 800.0}, {590, -9.0, 805.0}};
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    Engine::CRoad* road = engine->GetRoad();
    std::vector<CSharedPtr<Engine::CAmbientObject>> parked = Numbered(590);
    ASSERT_EQ(parked.size(), 3u);
    const double kerbX = bike->GetPosition().x;
    struct Case {
        const char* name;
        double x, y;
        bool trafficAtKerb;
    } cases[] = {
        {"a traffic car at the kerb beside the crash", road->GetLaneCenter(-2), 400.0, true},
        {"into a parked car from behind", -9.0, 600.0 - 3.0, false},
        {"beside a parked car", road->GetLaneCenter(-2), 600.0, false},
        {"beside two parked cars nose to tail", road->GetLaneCenter(-2), 804.0, false},
    };
    auto carsAtTheBike = [&] {
        int count = 0;
        for (const auto& car : parked)
            count += car->OverlapsWithMargin(*bike, 0.5);
        for (bool up : {true, false}) {
            Engine::CCarList* cars = engine->GetCarList(up);
            for (int i = 0; i < cars->GetSize(); ++i)
                count += cars->GetAt(i)->Overlaps(*bike);
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bike->SetPosition({c.x, c.y});
        if (c.trafficAtKerb)
            AddCar(true, kerbX + 0.5, c.y, 0.0);
        engine->PlaceObjects();
        EXPECT_EQ(bike->GetPosition().x, kerbX);
        EXPECT_LE(bike->GetPosition().y, c.y);
        EXPECT_GT(bike->GetPosition().y, c.y - 20.0) << "put back near where it crashed";
        EXPECT_EQ(carsAtTheBike(), 0);
    }

    // A whole hard crash: the bike stands at the kerb, clear of the cars, until it rides on.
    bike->SetPosition({road->GetLaneCenter(-2), 600.0});
    CSharedPtr<Engine::CCar> blocker = AddCar(true, road->GetLaneCenter(-2), 600.0 + 3.5, 30.0);
    bike->SetSpeed(60.0);
    engine->OnCollision(blocker.Get(), 0.0, 0.5);
    ASSERT_NE(dynamic_cast<Engine::CHardCrashDirection*>(engine->GetCurrentDirection()), nullptr);
    bool placed = false;
    for (int frame = 0; frame < 30 * 50 && engine->GetCurrentDirection(); ++frame) {
        Frames(1);
        placed = placed || bike->GetPosition().x == kerbX;
        if (placed) {
            ASSERT_EQ(carsAtTheBike(), 0) << "frame " << frame;
        }
    }
    EXPECT_TRUE(placed);
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);
}

TEST_F(EngineCourse, CameraModesFieldOfViewCullingAndDrawingLayers)
{
    debug = true;
    scenario.SkyObject = scenarios->GetAt(0)->SkyObject;
    StartCourse();
    auto draw = [this] { return DrawWorldCalls(); };
    auto transform = [this](D3DTRANSFORMSTATETYPE type) {
        D3DMATRIX matrix{};
        d3d->GetTransform(type, &matrix);
        return D3DXMATRIX(matrix);
    };
    const float cameraFov = 1.0471975803375244f;
    const float zoomFov = 0.5235987901687622f;

    // The chase camera without zoom sees through CameraFOV.
    int culled = draw();
    EXPECT_FLOAT_EQ(transform(D3DTS_PROJECTION)._22, 1.0f / std::tan(cameraFov / 2.0f));
    // Culling leaves out what lies behind the viewer.
    EXPECT_TRUE(engine->SetFlag(false));
    EXPECT_GT(draw(), culled);
    EXPECT_FALSE(engine->SetFlag(true));

    // The sky layer goes off and on alone.
    engine->OnKeyDown('Q', 1, 0);
    EXPECT_LT(draw(), culled);
    engine->OnKeyDown('Q', 1, 0);
    EXPECT_EQ(draw(), culled);

    // Selection 7, then +: the camera from above, 50 m over the bike, culling nothing.
    mouse.Hold(Win32::VK_NUMPAD7, true);
    Frames(1);
    mouse.Hold(Win32::VK_NUMPAD7, false);
    engine->OnKeyDown(Win32::VK_ADD, 1, 0);
    Frames(1);
    draw();
    Engine::C2DPoint bike = engine->GetBike()->GetPosition();
    D3DXVECTOR3 eye = engine->GetRoad()->GetWorldPosition(bike.x, bike.y, true) + D3DXVECTOR3(0.0f, 50.0f, -1.0f);
    D3DXMATRIX view = transform(D3DTS_VIEW);
    D3DXVECTOR3 seen;
    D3DXVec3TransformCoord(&seen, &eye, &view);
    EXPECT_NEAR(D3DXVec3Length(&seen), 0.0f, 1e-3f);
    EXPECT_FALSE(engine->SetFlag(false));
    // Back to the chase camera: the flag stays as it was.
    engine->OnKeyDown(Win32::VK_SUBTRACT, 1, 0);
    Frames(1);
    EXPECT_FALSE(engine->SetFlag(true));

    // The middle button held zooms all the way in, to ZoomFOV. The polling thread sees the
    // button in its own time, so the frames go on until the zoom has settled (or 10 s pass).
    mouse.Hold(Win32::VK_MBUTTON, true);
    const float zoomed = 1.0f / std::tan(zoomFov / 2.0f);
    for (int frame = 0; frame < 1000 && std::abs(transform(D3DTS_PROJECTION)._22 - zoomed) > 1e-5f; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
        draw();
    }
    EXPECT_FLOAT_EQ(transform(D3DTS_PROJECTION)._22, zoomed);
    mouse.Hold(Win32::VK_MBUTTON, false);
}

TEST_F(EngineCourse, CameraFromAboveWithCullingAndTheDebugCamera)
{
    debug = true;
    StartCourse();
    auto draw = [this] { return DrawWorldCalls(); };
    auto seenFromEye = [this](const D3DXVECTOR3& point) {
        D3DMATRIX matrix{};
        d3d->GetTransform(D3DTS_VIEW, &matrix);
        D3DXMATRIX view(matrix);
        D3DXVECTOR3 seen;
        D3DXVec3TransformCoord(&seen, &point, &view);
        return seen;
    };
    auto next = [this] {
        engine->OnKeyDown(Win32::VK_ADD, 1, 0);
        Frames(1);
    };
    mouse.Hold(Win32::VK_NUMPAD7, true);
    Frames(1);
    mouse.Hold(Win32::VK_NUMPAD7, false);

    // Types 1 and 2 look down from the same place; only type 2 leaves out what lies behind.
    next();
    const int fromAbove = draw();
    next();
    const int fromAboveCulled = draw();
    Engine::C2DPoint bike = engine->GetBike()->GetPosition();
    D3DXVECTOR3 eye = engine->GetRoad()->GetWorldPosition(bike.x, bike.y, true) + D3DXVECTOR3(0.0f, 50.0f, -1.0f);
    D3DXVECTOR3 seenEye = seenFromEye(eye);
    EXPECT_NEAR(D3DXVec3Length(&seenEye), 0.0f, 1e-3f);
    EXPECT_LT(fromAboveCulled, fromAbove);
    EXPECT_TRUE(engine->SetFlag(true));

    // Type 3: the debug camera, moved 50 m along the road, 25 m up, tilted and turned by a
    // quarter of its range's worth of steps each.
    next();
    for (unsigned key : {unsigned{Win32::VK_UP}, unsigned{Win32::VK_PRIOR}, unsigned{'1'}, unsigned{'4'}})
        mouse.Hold(key, true);
    Frames(25);
    for (unsigned key : {unsigned{Win32::VK_UP}, unsigned{Win32::VK_PRIOR}, unsigned{'1'}, unsigned{'4'}})
        mouse.Hold(key, false);
    // The bike far away, out of the debug camera's sight.
    engine->GetBike()->SetPosition({bike.x, 700.0});
    Frames(1);
    draw();
    const double turn = 25 * 3.14159265358979323846 * Engine::CEngine::StepTime / 3.0;
    // The tilt is kept below -0.001 from the first step on.
    const double tilt = -0.001 - turn;
    const double heading = turn;
    eye = engine->GetRoad()->GetWorldPosition(0.0, 50.0, false) + D3DXVECTOR3(0.0f, 105.0f, 0.0f);
    // Tilted down toward the road ahead, then turned to the right.
    D3DXVECTOR3 look(static_cast<float>(-10.0 * std::sin(tilt) * std::sin(heading)),
                     static_cast<float>(-10.0 * std::cos(tilt)),
                     static_cast<float>(-10.0 * std::sin(tilt) * std::cos(heading)));
    seenEye = seenFromEye(eye);
    D3DXVECTOR3 seenTarget = seenFromEye(eye + look);
    EXPECT_NEAR(D3DXVec3Length(&seenEye), 0.0f, 1e-2f);
    EXPECT_NEAR(seenTarget.x, 0.0f, 1e-2f);
    EXPECT_NEAR(seenTarget.y, 0.0f, 1e-2f);
    EXPECT_NEAR(seenTarget.z, 10.0f, 1e-2f);
    EXPECT_FALSE(engine->SetFlag(true));
    // What is near the debug camera is drawn, though it is far from the bike.
    const int withoutCar = draw();
    AddModelledCar(true, engine->GetRoad()->GetLaneCenter(-2), 60.0);
    EXPECT_GT(draw(), withoutCar);
}

TEST_F(EngineCourse, EachLayerToggleLeavesOutItsOwnLayerAlone)
{
    debug = true;
    scenario.SkyObject = scenarios->GetAt(0)->SkyObject;
    StartCourse();
    auto draw = [this] { return DrawWorldCalls(); };
    // Draws with the layers of the keys off, then turns them on again.
    auto drawWithout = [this, &draw](const std::string& keys) {
        for (char key : keys)
            engine->OnKeyDown(static_cast<unsigned>(key), 1, 0);
        int drawn = draw();
        for (char key : keys)
            engine->OnKeyDown(static_cast<unsigned>(key), 1, 0);
        return drawn;
    };
    // Each layer's share of the draws, in key order: sky, road, roadside objects, vehicles.
    const std::string keys = "QWER";
    auto shares = [&] {
        const int all = draw();
        std::vector<int> share;
        for (char key : keys)
            share.push_back(all - drawWithout(std::string(1, key)));
        return share;
    };
    const int all = draw();
    const std::vector<int> before = shares();
    for (std::size_t layer = 0; layer < keys.size(); ++layer)
        EXPECT_GT(before[layer], 0) << keys[layer];
    // The layers share nothing: all of them off leaves out the sum of their shares.
    const int none = drawWithout(keys);
    EXPECT_EQ(all - none, before[0] + before[1] + before[2] + before[3]);
    EXPECT_EQ(draw(), all);
    // ... and with all of them off nothing of the world is drawn: the same as with the bike far
    // past the end of the road, where nothing is in sight.
    Engine::CBike* bike = engine->GetBike();
    const Engine::C2DPoint at = bike->GetPosition();
    bike->SetPosition({at.x, engine->GetRoad()->GetLength() + 1000.0});
    EXPECT_EQ(drawWithout(keys), none);
    bike->SetPosition(at);

    // The road's share is what the road draws over the stretch around the bike.
    Engine::CRoad* road = engine->GetRoad();
    double b = engine->GetBike()->GetPosition().y;
    device->BeginScene();
    road->Draw(std::max(b - 300.0, 0.0), std::min(b + 300.0, road->GetLength()));
    d3d->EndScene();
    EXPECT_EQ(before[1], device->GetDrawStatistics().DrawCalls);

    // A car ahead of the bike adds to the vehicles' share alone.
    AddModelledCar(true, road->GetLaneCenter(-2), b + 20.0);
    const int carDraws = draw() - all;
    EXPECT_GT(carDraws, 0);
    EXPECT_EQ(shares(), (std::vector<int>{before[0], before[1], before[2], before[3] + carDraws}));
}

TEST_F(EngineCourse, NothingRunsOrIsDrawnWhileTheOpeningSoundPlays)
{
    // The player keeps the component to the end of the process, past the fixture's sound player.
    static ShutterSound shutter;
    sound.Initialize(&shutter, &shutter);
    Start(0);
    Engine::CCarList* cars = engine->GetCarList(true);
    ASSERT_GT(cars->GetSize(), 0);
    const Engine::C2DPoint first = cars->GetAt(0)->GetPosition();
    for (int frame = 0; frame < 20; ++frame) {
        Frames(1);
        EXPECT_EQ(device->GetDrawStatistics().DrawCalls, 0) << frame;
    }
    EXPECT_EQ(engine->GetElapsedTime(), 0.0);
    EXPECT_EQ(cars->GetAt(0)->GetPosition().y, first.y);
    // Once it has ended, the start sequence runs and draws.
    shutter.shutterPlaying = false;
    Frames(1);
    EXPECT_GT(device->GetDrawStatistics().DrawCalls, 0);
    engine.reset();
}

TEST_F(EngineCourse, ATimeUpAndAGoalInOneStepEndTheRunAsTimeUp)
{
    StartCourse(0, 3);
    // World steps up to the last one the time allows.
    while (engine->GetRemainingTime() - Engine::CEngine::StepTime >= 0.0)
        engine->Update();
    ASSERT_FALSE(engine->IsEndLocked());
    Engine::CBike* bike = engine->GetBike();
    bike->SetPosition({bike->GetPosition().x, engine->GetRoad()->GetLength() - 299.0});
    // The step that crosses the goal line also uses up the time.
    engine->Update();
    ASSERT_TRUE(engine->IsEndLocked());
    EXPECT_NE(dynamic_cast<Engine::CTimeUpDirection*>(engine->GetCurrentDirection()), nullptr);
    Frames(200);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameFailed});
    EXPECT_EQ(engine->GetResultCode(), 1);
}

TEST_F(EngineCourse, CollisionsCostDurabilityAndAHardOneStopsTheBike)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    double durability = bike->GetDurability();
    CSharedPtr<Engine::CCar> blocker = AddCar(true, bike->GetPosition().x, 260.0, 40.0);

    // A scrape of 0.3 m: 0.3 durability and 0.5 km/h.
    bike->SetSpeed(60.0);
    engine->OnCollision(blocker.Get(), 0.3, 0.0);
    EXPECT_NEAR(bike->GetDurability(), durability - 0.3, 1e-9);
    EXPECT_NEAR(bike->GetSpeed(), 59.5, 1e-9);
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);

    // A frontal hit at 60 on a car at 40 going the same way: 20 durability, a standstill
    // and the hard-crash sequence; the run goes on.
    bike->SetSpeed(60.0);
    engine->OnCollision(blocker.Get(), 0.0, 0.5);
    EXPECT_NEAR(bike->GetDurability(), durability - 20.3, 1e-9);
    EXPECT_EQ(bike->GetSpeed(), 0.0);
    EXPECT_NE(dynamic_cast<Engine::CHardCrashDirection*>(engine->GetCurrentDirection()), nullptr);
    EXPECT_FALSE(engine->IsEndLocked());
}

TEST_F(EngineCourse, AHardCrashThatUsesUpTheDurabilityEndsTheRunWithTheCrashResult)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    CSharedPtr<Engine::CCar> blocker = AddCar(true, bike->GetPosition().x, 260.0, 40.0);
    bike->TakeDamage(0.0, bike->GetDurability() - 1.0);
    bike->SetSpeed(10.0);
    ASSERT_EQ(engine->GetCurrentDirection(), nullptr);
    ASSERT_FALSE(engine->IsEndLocked());
    engine->OnCollision(blocker.Get(), 0.0, 0.5);
    EXPECT_EQ(bike->GetDurability(), 0.0);
    EXPECT_TRUE(engine->IsEndLocked());
    Frames(200);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameFailed});
    EXPECT_EQ(engine->GetResultCode(), 2);
}

TEST_F(EngineCourse, TimeUpEndsTheRunWithResultOne)
{
    StartCourse(5, 3);
    Frames(3 * 50 + 1);
    EXPECT_TRUE(engine->IsEndLocked());
    EXPECT_TRUE(listener.events.empty());
    // The run clock stands while the ending fades out.
    double elapsed = engine->GetElapsedTime();
    Frames(100);
    EXPECT_EQ(engine->GetElapsedTime(), elapsed);
    ASSERT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameFailed});
    EXPECT_EQ(engine->GetResultCode(), 1);
    // The limit of 3 s ends the run within the step that crosses it.
    EXPECT_GE(engine->GetRunTime(), 2999);
    EXPECT_LE(engine->GetRunTime(), 3020);
    // A goal after the lock is discarded.
    Engine::CBike* bike = engine->GetBike();
    bike->SetPosition({bike->GetPosition().x, engine->GetRoad()->GetLength() - 299.0});
    Frames(100);
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(EngineCourse, GoalEndsTheRunWithResultZero)
{
    StartCourse();
    // 20 ms a world step: the steps of the start, 123 more, and the one that reaches the goal.
    const long steps = std::lround(engine->GetElapsedTime() / Engine::CEngine::StepTime) + 124;
    for (int i = 0; i < 123; ++i)
        engine->Update();
    Engine::CBike* bike = engine->GetBike();
    double goal = engine->GetRoad()->GetLength() - 300.0;
    bike->SetPosition({bike->GetPosition().x, goal + 1.0});
    engine->Update();
    EXPECT_TRUE(engine->IsEndLocked());
    // Enter skips the goal's scene.
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(3);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameGoal});
    EXPECT_EQ(engine->GetResultCode(), 0);
    // Truncated to whole milliseconds, the sum of the steps may fall 1 ms short.
    EXPECT_GE(engine->GetRunTime(), 20 * steps - 1);
    EXPECT_LE(engine->GetRunTime(), 20 * steps);
}

TEST_F(EngineCourse, WithoutSequencesOnlyTheEndingsRun)
{
    sequences = false;
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    CSharedPtr<Engine::CCar> blocker = AddCar(true, bike->GetPosition().x, 260.0, 40.0);
    bike->SetSpeed(60.0);
    engine->OnCollision(blocker.Get(), 0.0, 0.5);
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);

    bike->SetPosition({bike->GetPosition().x, engine->GetRoad()->GetLength() - 299.0});
    Frames(1);
    EXPECT_NE(engine->GetCurrentDirection(), nullptr);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(3);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameGoal});
}

TEST_F(EngineCourse, GoalAutopilotDrivesWithFourTimesTheLimits)
{
    StartCourse();
    Engine::CBike* bike = engine->GetBike();
    double acceleration = bike->GetAccelerationFor(1.0);
    double deceleration = bike->GetDecelerationFor(1.0);
    engine->LoadGoal();
    EXPECT_TRUE(bike->IsDrivenByLogic());
    EXPECT_DOUBLE_EQ(bike->GetAccelerationFor(1.0), 4.0 * acceleration);
    EXPECT_DOUBLE_EQ(bike->GetDecelerationFor(1.0), 4.0 * deceleration);
}

} // namespace
