/*
 * Tests for vehicles that load X models through the fixture's device wrapper. They cover taxi
 * doors and boarding passengers, truck containers that fall, slide and settle, and which lamp and
 * indicator models are drawn. Models are either built in memory by BodyWith and Boxes or read from
 * the game's data tree by AddShipped, and the fixture's MemoryFileLoader serves them under a file
 * name. A test reads a vehicle spec from a text line, builds the vehicle, steps it, and checks its
 * state, door footprint, the fake world's added and removed lists, or the draw calls counted by
 * the device hooks. Tests that put CSharedPtr links into the world clear them at the end so that
 * the taxi and the passenger can be released.
 */
#include "DX8/DeviceFixture.h"
#include "DX8/Frame.h"
#include "DX8/XModelFixture.h"
#include "Engine/FakeWorld.h"
#include "Engine/Roadside/SAO_BusStop.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/NormalCar.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"
#include "LibTavirno/TavirnoException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

using EngineTest::Placement;

namespace {

// A 2 by 4 m body whose frame tree holds one more named box at a point of the body.
XFile::XModel BodyWith(const std::string& partName, std::array<float, 3> at, std::array<float, 3> size)
{
    // The part is a child frame of Body, moved to the given point. BoxMesh takes two corners, so
    // the part spans from that point out to the given size.
    XFile::XFrame part{partName, Translation(at[0], at[1], at[2]), {BoxMesh({0, 0, 0}, size)}, {}};
    // The body box spans x -1 to 1, y 0 to 1.5 and z -2 to 2, which is the 2 by 4 m footprint the
    // taxi test measures.
    XFile::XFrame body{"Body", std::nullopt, {BoxMesh({-1, 0, -2}, {1, 1.5f, 2})}, {part}};
    XFile::XModel model;
    model.frames.push_back(body);
    return model;
}

class ModelledCarsTest : public NullWrapperTest {
protected:
    ModelledCarsTest()
    {
        // Vehicles load their model files through this loader, so a file must be added before the
        // vehicle that names it is built.
        wrapper->SetFileLoader(&files);
        tree.AddRules("ModelledQuiet.txt", "% nothing\n");
    }

    void Steps(Engine::C3DObject& object, int count)
    {
        for (int i = 0; i < count; ++i) {
            object.AdvanceTime();
        }
    }

    // A model of the game's own data tree, served under its own name.
    void AddShipped(const std::string& name)
    {
        // The whole file is read as bytes. If it cannot be opened, the entry stays empty and the
        // assertion names the file. The assertion only leaves this helper; the calling test goes
        // on.
        std::ifstream in(SourceDirectory() + "/data/GameData/Object/binary/" + name, std::ios::binary);
        files.files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(files.files[name].empty()) << name;
    }

    MemoryFileLoader files;
    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
};

} // namespace

TEST_F(ModelledCarsTest, TaxiDoorSwingsOpenAPassengerWalksToItAndBoards)
{
    // The left door: 1 m long, hinged at the body's left side 1 m ahead of the centre.
    files.Add("taxi.x", BodyWith("DoorL", {-1.0f, 0.5f, 1.0f}, {0.05f, 1.0f, 1.0f}));
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"taxi.x\" \"\" \"\" \"DoorL\" \"DoorR\"",
                                                   "ModelledQuiet.txt");
    CSharedPtr<Engine::CTaxi> taxi(new Engine::CTaxi(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world));
    // The taxi makes a door footprint only when its model holds the door frame named in the spec,
    // here DoorL.
    ASSERT_NE(taxi->GetDoorFootprint(), nullptr);
    EXPECT_NEAR(taxi->GetWidth(), 2.0, 1e-5);
    EXPECT_NEAR(taxi->GetLength(), 4.0, 1e-5);
    taxi->SetPosition({-9.0, 100.0});

    taxi->OpenDoor();
    // Door state 2 means the door is moving, 0 means open and 1 means closed.
    EXPECT_EQ(taxi->GetDoorState(), 2);
    int parts = 0;
    // While the door stands out from the body, its footprint is held as one of the car's parts.
    taxi->GetParts(parts);
    EXPECT_EQ(parts, 1);
    // 76 steps are 1.52 s.
    Steps(*taxi, 76);
    ASSERT_TRUE(taxi->CanTakePassenger());
    // Swung fully open: 80 degrees out from the body's side.
    const Engine::C2DObject* door = taxi->GetDoorFootprint();
    // The 1 m door, swung 80 degrees, reaches sin(80) m out to the side and cos(80) m along the
    // car.
    EXPECT_NEAR(door->GetWidth(), std::sin(1.3962634404500327), 1e-5);
    EXPECT_NEAR(door->GetLength(), std::cos(1.3962634404500327), 1e-5);

    GameData::CAmbientObjectSpecData spec600;
    spec600.SizeX = 0.5;
    spec600.SizeZ = 0.5;
    CSharedPtr<Engine::CAmbientObject> held(
        new Engine::CSAO_TaxiPassenger(nullptr, spec600, Placement(600, -14.0, 104.0), &world));
    auto* passenger = static_cast<Engine::CSAO_TaxiPassenger*>(held.Get());
    // The fake world must offer this passenger, this empty taxi and the taxi in the up-lane list
    // for the passenger to find and reach it.
    world.passenger = held;
    world.emptyTaxi = taxi;
    world.upCars.Add(CSharedPtr<Engine::CCar>(taxi));

    // Looks once a second; walks at 1.3 m/s.
    Steps(*passenger, 51);
    ASSERT_EQ(passenger->GetState(), Engine::CSAO_TaxiPassenger::Walking);
    // The loop is bounded at 500 steps (10 s). Boarding is seen as the world removing the
    // passenger.
    for (int i = 0; i < 500 && world.removed.empty(); ++i) {
        passenger->AdvanceTime();
    }
    ASSERT_EQ(world.removed.size(), 1u);
    EXPECT_EQ(world.removed[0], held.Get());
    EXPECT_FALSE(taxi->IsEmpty());
    EXPECT_FALSE(taxi->CanTakePassenger());

    // Opened only once the door has stood open and waiting for more than 2 s.
    Steps(*taxi, 95);
    EXPECT_EQ(taxi->GetDoorState(), 2);
    Steps(*taxi, 10);
    EXPECT_EQ(taxi->GetDoorState(), 0);
    // The door is closed by hand. 80 steps cover its motion, after which it reads closed and its
    // footprint leaves the parts.
    taxi->CloseDoor();
    Steps(*taxi, 80);
    EXPECT_EQ(taxi->GetDoorState(), 1);
    taxi->GetParts(parts);
    EXPECT_EQ(parts, 0);
    // Clearing the world's links leaves the taxi and the passenger held only by this test's
    // pointers, so both are freed when the test ends.
    world.emptyTaxi = CSharedPtr<Engine::CTaxi>();
    world.passenger = CSharedPtr<Engine::CAmbientObject>();
}

TEST_F(ModelledCarsTest, TheOpenDoorStandsOutOnTheTaxisOwnLeftInEitherDirection)
{
    files.Add("taxi5.x", BodyWith("DoorL", {-1.0f, 0.5f, 1.0f}, {0.05f, 1.0f, 1.0f}));
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"taxi5.x\" \"\" \"\" \"DoorL\" \"DoorR\"",
                                                   "ModelledQuiet.txt");
    const double open = 1.3962634404500327;
    struct Case {
        bool up;
        double x, y; // where the door's footprint stands, from the taxi's centre
    };
    // The door's centre lies half its 1 m length from the hinge at x -1, y 1. Swung 80 degrees,
    // that centre is 0.5 sin(80) further out and 0.5 cos(80) back. In the down lane both offsets
    // change sign, so the door still stands out on the taxi's own left.
    const Case cases[] = {
        {true, -1.0 - std::sin(open) * 0.5, 1.0 - std::cos(open) * 0.5},
        {false, 1.0 + std::sin(open) * 0.5, -1.0 + std::cos(open) * 0.5},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh taxi on the stack. It is never put into the world, because only
        // its footprint is measured.
        Engine::CTaxi taxi(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world);
        taxi.SetUpLane(c.up);
        taxi.SetPosition({c.up ? -9.0 : 9.0, 100.0});
        taxi.OpenDoor();
        Steps(taxi, 76);
        const Engine::C2DPoint door = taxi.GetDoorFootprint()->GetPosition();
        EXPECT_NEAR(door.x - taxi.GetPosition().x, c.x, 1e-5) << c.up;
        EXPECT_NEAR(door.y - taxi.GetPosition().y, c.y, 1e-5) << c.up;
    }
}

TEST_F(ModelledCarsTest, WalkingPassengerGivesUpOnATaxiThatIsGoneTakenOrLeaving)
{
    files.Add("taxi4.x", BodyWith("DoorL", {-1.0f, 0.5f, 1.0f}, {0.05f, 1.0f, 1.0f}));
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"taxi4.x\" \"\" \"\" \"DoorL\" \"DoorR\"",
                                                   "ModelledQuiet.txt");
    struct Case {
        const char* name;
        std::function<void(CSharedPtr<Engine::CTaxi>&)> leave;
    };
    const Case cases[] = {
        {"culled", [&](CSharedPtr<Engine::CTaxi>&) { world.upCars.RemoveAll(); }},
        {"taken by another",
         [](CSharedPtr<Engine::CTaxi>& taxi) {
             // Another object boards first, so the taxi is no longer empty.
             taxi->TakePassenger(CSharedPtr<Engine::CAmbientObject>(new Engine::CAmbientObject(nullptr)));
         }},
        {"closing its door", [](CSharedPtr<Engine::CTaxi>& taxi) { taxi->CloseDoor(); }},
    };
    for (const Case& c : cases) {
        CSharedPtr<Engine::CTaxi> taxi(
            new Engine::CTaxi(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world));
        taxi->SetPosition({-9.0, 100.0});
        taxi->OpenDoor();
        Steps(*taxi, 76);
        ASSERT_TRUE(taxi->CanTakePassenger());
        // The list is reset so that each case sees only this case's taxi.
        world.upCars.RemoveAll();
        world.upCars.Add(CSharedPtr<Engine::CCar>(taxi));
        world.emptyTaxi = taxi;
        // The reference count before the passenger notices the taxi, compared below once it is
        // walking.
        const int counted = taxi.GetCount();

        GameData::CAmbientObjectSpecData spec600;
        spec600.SizeX = 0.5;
        spec600.SizeZ = 0.5;
        CSharedPtr<Engine::CAmbientObject> held(
            new Engine::CSAO_TaxiPassenger(nullptr, spec600, Placement(600, -16.0, 104.0), &world));
        auto* passenger = static_cast<Engine::CSAO_TaxiPassenger*>(held.Get());
        world.passenger = held;
        Steps(*passenger, 51);
        ASSERT_EQ(passenger->GetState(), Engine::CSAO_TaxiPassenger::Walking) << c.name;
        // The taxi's rules may remember the passenger: a walking passenger holds no count of
        // the taxi, or the two would keep each other alive.
        EXPECT_EQ(taxi.GetCount(), counted) << c.name;

        // Clearing the world's empty taxi first means that, once it gives up, the passenger finds
        // no taxi to walk to again. It should then stay Waiting, with nothing removed, for 300
        // steps (6 s).
        world.emptyTaxi = CSharedPtr<Engine::CTaxi>();
        c.leave(taxi);
        passenger->AdvanceTime();
        EXPECT_EQ(passenger->GetState(), Engine::CSAO_TaxiPassenger::Waiting) << c.name;
        Steps(*passenger, 300);
        EXPECT_TRUE(world.removed.empty()) << c.name;
        world.passenger = CSharedPtr<Engine::CAmbientObject>();
        world.upCars.RemoveAll();
    }
}

TEST_F(ModelledCarsTest, ATaxiThatRemembersItsWalkingPassengerIsFreedWithIt)
{
    // The taxi's rules remember the passenger they see waiting, as the game's taxi rules do.
    struct VisitorWorld : EngineTest::FakeWorld {
        // Every search finds the passenger, so the taxi's rules see it within any range.
        CSharedPtr<CarLogic::IAmbientObject> FindTaxiVisitor(float, float, bool) override
        {
            return CSharedPtr<CarLogic::IAmbientObject>(passenger);
        }
    } visitorWorld;
    struct Passenger : Engine::CSAO_TaxiPassenger {
        Passenger(const GameData::CAmbientObjectSpecData& spec, Engine::CVirtualWorld* world, bool& freed)
            : CSAO_TaxiPassenger(nullptr, spec, Placement(600, -14.0, 104.0), world), freed(freed)
        {
        }
        // The flag records that the passenger was destroyed. It refers to a local that outlives
        // the block.
        ~Passenger() override { freed = true; }
        bool& freed;
    };
    // The visitor is named V, and memorize(visitor, V) keeps it in the taxi's rule memory, which
    // holds a count of the passenger.
    tree.AddRules("RemembersVisitor.txt", "higherJudgement(pickUp(V)) :- taxiVisitor(Self, 200, V), memorize(visitor, V).\n");
    files.Add("taxi6.x", BodyWith("DoorL", {-1.0f, 0.5f, 1.0f}, {0.05f, 1.0f, 1.0f}));
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"taxi6.x\" \"\" \"\" \"DoorL\" \"DoorR\"",
                                                   "ModelledQuiet.txt");
    bool freed = false;
    {
        CSharedPtr<Engine::CTaxi> taxi(
            new Engine::CTaxi(tree.Loader(), wrapper.get(), *spec, "RemembersVisitor.txt", &visitorWorld));
        taxi->SetPosition({-9.0, 100.0});
        GameData::CAmbientObjectSpecData spec600;
        spec600.SizeX = 0.5;
        spec600.SizeZ = 0.5;
        CSharedPtr<Engine::CAmbientObject> held(new Passenger(spec600, &visitorWorld, freed));
        visitorWorld.passenger = held;
        visitorWorld.emptyTaxi = taxi;
        visitorWorld.upCars.Add(CSharedPtr<Engine::CCar>(taxi));
        // The count with only this pointer and the world holding the passenger.
        const int alone = held.GetCount();
        taxi->OpenDoor();
        Steps(*taxi, 76);
        ASSERT_TRUE(taxi->CanTakePassenger());
        EXPECT_GT(held.GetCount(), alone); // remembered by the taxi's rules
        Steps(*held, 51);
        ASSERT_EQ(static_cast<Engine::CSAO_TaxiPassenger*>(held.Get())->GetState(),
                  Engine::CSAO_TaxiPassenger::Walking);
        // The run ends while the passenger walks: the world lets go of both.
        visitorWorld.passenger = CSharedPtr<Engine::CAmbientObject>();
        visitorWorld.emptyTaxi = CSharedPtr<Engine::CTaxi>();
        visitorWorld.upCars.RemoveAll();
    }
    EXPECT_TRUE(freed);
}

TEST_F(ModelledCarsTest, PassengerIgnoresATaxiTenMetresAway)
{
    files.Add("taxi2.x", BodyWith("DoorL", {-1.0f, 0.5f, 1.0f}, {0.05f, 1.0f, 1.0f}));
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"taxi2.x\" \"\" \"\" \"DoorL\" \"DoorR\"",
                                                   "ModelledQuiet.txt");
    CSharedPtr<Engine::CTaxi> taxi(new Engine::CTaxi(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world));
    taxi->SetPosition({-9.0, 100.0});
    taxi->OpenDoor();
    Steps(*taxi, 76);
    ASSERT_TRUE(taxi->CanTakePassenger());
    GameData::CAmbientObjectSpecData spec600;
    // The passenger stands 10 m ahead of the taxi's centre and is never put into a world list of
    // its own. Over 120 steps (2.4 s) it must keep waiting.
    Engine::CSAO_TaxiPassenger passenger(nullptr, spec600, Placement(600, -9.0, 110.0), &world);
    world.emptyTaxi = taxi;
    Steps(passenger, 120);
    EXPECT_EQ(passenger.GetState(), Engine::CSAO_TaxiPassenger::Waiting);
    world.emptyTaxi = CSharedPtr<Engine::CTaxi>();
}

TEST_F(ModelledCarsTest, TruckWithoutItsContainerFrameIsRefusedNamingModelAndFrame)
{
    // The body's extra frame is named Other, while the spec asks for a container frame named Bed.
    files.Add("truck.x", BodyWith("Other", {0, 1.5f, -1}, {1, 1, 1}));
    files.Add("box.x", BodyWith("Lid", {0, 0, 0}, {1, 1, 1}));
    auto spec =
        tree.ReadSpec<GameData::CTruckSpec>("18 2 1.5 4 60 20 \"\" \"truck.x\" \"\" \"\" 2 2 4 \"box.x\" \"Bed\"");
    try {
        Engine::CTruck truck(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world);
        FAIL() << "built";
    } catch (Tavirno::CTavirnoException* error) {
        EXPECT_EQ(error->Code, 9);
        EXPECT_STREQ(error->Text, "truck.x:Bed");
        error->Delete();
    }
}

TEST_F(ModelledCarsTest, DroppedContainerFallsSlidesAndSettles)
{
    // The Bed frame sits 1.5 m up and 1 m behind the body's centre, so the container starts 1 m
    // behind the truck.
    files.Add("truck3.x", BodyWith("Bed", {0, 1.5f, -1}, {0.1f, 0.1f, 0.1f}));
    files.Add("box3.x", BodyWith("Lid", {0, 0, 0}, {0.1f, 0.1f, 0.1f}));
    auto spec =
        tree.ReadSpec<GameData::CTruckSpec>("18 2 1.5 4 60 20 \"\" \"truck3.x\" \"\" \"\" 2 2 4 \"box3.x\" \"Bed\"");
    Engine::CTruck truck(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world);
    ASSERT_TRUE(truck.IsCarrying());
    truck.SetPosition({-5.0, 200.0});
    truck.SetSpeed(40.0);
    truck.DropContainer();
    EXPECT_FALSE(truck.IsCarrying());
    // Dropping hands the container to the world once, which keeps it after the truck lets go.
    ASSERT_EQ(world.added.size(), 1u);
    Engine::CTruckContainer* container = truck.GetContainer().Get();
    EXPECT_EQ(world.added[0].Get(), container);
    EXPECT_EQ(container->GetState(), Engine::CTruckContainer::Falling);
    EXPECT_TRUE(container->IsPassThrough());
    // Truck y 200 minus the Bed frame's 1 m gives 199.
    EXPECT_NEAR(container->GetPosition().y, 199.0, 1e-5);
    const double startY = container->GetPosition().y;
    // Over 400 steps (8 s) the container slides on from the truck's 40 km/h and stops more than 3
    // m further on. It comes to rest with its centre half its height above the road.
    Steps(*container, 400);
    EXPECT_EQ(container->GetState(), Engine::CTruckContainer::AtRest);
    EXPECT_DOUBLE_EQ(container->GetSpeed(), 0.0);
    EXPECT_GT(container->GetPosition().y, startY + 3.0);
    EXPECT_NEAR(container->GetLift(), container->GetHeight() * 0.5, 1e-9);
    // A second drop does nothing.
    truck.DropContainer();
    EXPECT_EQ(world.added.size(), 1u);
}

TEST_F(ModelledCarsTest, ShippedContainerFallsOffTheTruckLandsOnTheRoadAndBlocksTheBike)
{
    for (const char* name : {"Truck.x", "Container.x"})
        AddShipped(name);
    auto spec = tree.ReadSpec<GameData::CTruckSpec>(
        "18 2.2 2.6 7.5 50 5 \"\" \"Truck.x\" \"\" \"\" 2.1 2.2 5.0 \"Container.x\" \"ContainerFrame\"");
    auto truck = std::make_unique<Engine::CTruck>(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world);
    truck->SetPosition({-5.0, 200.0});
    truck->SetSpeed(40.0);
    truck->DropContainer();
    CSharedPtr<Engine::CTruckContainer> container = truck->GetContainer();
    const double resting = container->GetHeight() * 0.5;
    // Half the shipped box's 2.2 m height.
    ASSERT_NEAR(resting, 1.1, 1e-5);
    // It rode with its bottom on the bed, 1.08 m up.
    EXPECT_NEAR(container->GetLift(), 1.08 + resting, 1e-5);
    EXPECT_TRUE(container->IsPassThrough());

    // The truck drives on; half a second of fall brings the container down.
    for (int i = 0; i < 25; ++i) {
        // The truck is moved 40 km/h x 0.02 s per step by hand, because only the container is
        // stepped.
        truck->SetPosition({-5.0, truck->GetPosition().y + 40.0 / 3.6 * 0.02});
        container->AdvanceTime();
    }
    EXPECT_NEAR(container->GetLift(), resting, 1e-9);
    // The truck is culled while the container still slides.
    truck.reset();
    Steps(*container, 400);
    EXPECT_EQ(container->GetState(), Engine::CTruckContainer::AtRest);
    // At rest the container stops being pass-through, so other objects collide with it.
    EXPECT_FALSE(container->IsPassThrough());

    // A bike riding into it stops at its back.
    Engine::C2DObject bike;
    bike.SetSize(0.7, 2.0, 1.2);
    const Engine::C2DPoint at = container->GetPosition();
    // The bike starts 1.5 m behind the container's back end.
    bike.SetPosition({at.x, at.y - container->GetHalfLength() - 1.5});
    // A 3 m move forward is clipped to under 1 m, short of the 1.5 m gap.
    const Engine::C2DPoint moved = bike.ClipMove({0.0, 3.0}, *container);
    EXPECT_LT(moved.y, 1.0);

    // Drawn standing on the road: the lowest corner of the shipped box (x +-1.05, y 0 to 2.2,
    // z +-2.5 about its origin at the bottom) lies at the road's height.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Render sets the world transform on the device. The lambda reads it back, places the eight
    // box corners with it (bit 0 of i picks x, bit 1 picks y, bit 2 picks z) and returns the
    // lowest y.
    auto lowestCorner = [&] {
        wrapper->BeginScene();
        container->Render(identity, true);
        device->EndScene();
        D3DMATRIX placed{};
        device->GetTransform(D3DTS_WORLD, &placed);
        D3DXMATRIX world(placed);
        float lowest = 1e9f;
        for (int i = 0; i < 8; ++i) {
            const D3DXVECTOR3 corner(i & 1 ? 1.05f : -1.05f, i & 2 ? 2.2f : 0.0f, i & 4 ? 2.5f : -2.5f);
            D3DXVECTOR3 turned;
            D3DXVec3TransformCoord(&turned, &corner, &world);
            lowest = std::min(lowest, turned.y);
        }
        return lowest;
    };
    EXPECT_NEAR(lowestCorner(), 0.0f, 1e-3f);
    EXPECT_TRUE(handler.errors.empty());
}

namespace {

// A model of n separate boxes: n draw calls.
XFile::XModel Boxes(int n)
{
    // Each box has its own frame, 2 m apart along z, so a model of n boxes costs n draw calls.
    XFile::XModel model;
    for (int i = 0; i < n; ++i) {
        model.frames.push_back({"Box" + std::to_string(i), Translation(0, 0, static_cast<float>(i) * 2.0f),
                                {BoxMesh({0, 0, 0}, {1, 1, 1})}, {}});
    }
    return model;
}

} // namespace

TEST_F(ModelledCarsTest, DrawsBodyLitOrUnlitBrakeLampsAndBlinkingIndicators)
{
    // Lit lamps are drawn with two boxes, unlit ones with one, so draw calls tell them apart.
    files.Add("car.x", Boxes(1));
    files.Add("car_break_off.x", Boxes(1));
    files.Add("car_break_on.x", Boxes(2));
    files.Add("car_wink_l_off.x", Boxes(1));
    files.Add("car_wink_r_off.x", Boxes(1));
    files.Add("car_wink_l_on.x", Boxes(2));
    files.Add("car_wink_r_on.x", Boxes(2));
    auto spec = EngineTest::CarSpec(2.0, 4.0, 100.0, 50.0);
    spec.BodyXFile = "car.x";
    // Lamp and indicator models are found from the prefix car plus the suffixes of the files added
    // above, such as car_wink_l_on.x.
    spec.BrakeLampXFile = "car";
    spec.WinkerXFile = "car";
    // The car is built with the logic off, then the logic is turned back on so that the following
    // steps use the 0.2 s default.
    Engine::CCar::SetLogicLayer(false, 0.2);
    Engine::CNormalCar car(tree.Loader(), wrapper.get(), spec, "ModelledQuiet.txt", &world);
    Engine::CCar::SetLogicLayer(true, 0.2);
    ASSERT_NE(car.GetModelFrame(), nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    auto drawCalls = [&](bool pass) {
        wrapper->BeginScene();
        const int before = Hooks()->DrawCallCount();
        car.Render(identity, pass);
        const int calls = Hooks()->DrawCallCount() - before;
        device->EndScene();
        return calls;
    };
    // Body 1 + brake lamps off 1 + two indicators off 1 each = 4 calls on the first pass. The
    // second pass draws none of these models.
    EXPECT_EQ(drawCalls(true), 4);
    EXPECT_EQ(drawCalls(false), 0);
    car.Accelerate(-1.0f);
    // Braking swaps the brake lamp model for its lit, two-box version: 4 + 1 = 5.
    EXPECT_EQ(drawCalls(true), 5);
    car.SetWinker(0, true);
    // Thinking is off while stepping, so the rules cannot clear the brakes or the indicator.
    Engine::CCar::SetLogicLayer(false, 0.2);
    Steps(car, 15); // 0.3 s: the first half of the second is dark
    EXPECT_EQ(drawCalls(true), 5);
    Steps(car, 15); // 0.6 s: lit
    // The left indicator's lit model adds one call: 6.
    EXPECT_EQ(drawCalls(true), 6);
    Steps(car, 25); // 1.1 s: dark again
    EXPECT_EQ(drawCalls(true), 5);
    Engine::CCar::SetLogicLayer(true, 0.2);
    // Releasing and then restoring the device objects must report no device errors.
    car.ReleaseDeviceObjects();
    car.RestoreDeviceObjects();
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(ModelledCarsTest, BusShowsItsLitLampModelWhileTheStopLampIsOn)
{
    files.Add("bus.x", Boxes(1));
    files.Add("bus_lamp.x", Boxes(2));
    auto spec = tree.ReadSpec<GameData::CBusSpec>("18 2.5 3 10 60 20 \"\" \"bus.x\" \"\" \"\" \"bus_lamp.x\"",
                                                  "ModelledQuiet.txt");
    Engine::CBus bus(tree.Loader(), wrapper.get(), *spec, "ModelledQuiet.txt", &world);
    DX8::CFrame* body = bus.GetModelFrame();
    ASSERT_NE(body, nullptr);
    // A stop with a request lights the stop lamp, and the bus's model frame becomes the lit lamp
    // model.
    bus.StartStop(1);
    DX8::CFrame* lit = bus.GetModelFrame();
    EXPECT_NE(lit, body);
    EXPECT_NE(lit, nullptr);
    bus.TurnOffBusStopLamp();
    EXPECT_EQ(bus.GetModelFrame(), body);
    // The bus is returned to its normal rules after the stop.
    bus.RestoreLogic();
}
