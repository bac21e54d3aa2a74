/*
 * Checks how the world interfaces relate. A checked cast between CSharedPtr types of one object
 * shares its reference count, and it yields null when the object lacks the target interface. Each
 * InterfaceOf accessor must agree with dynamic_cast on every fake. The fakes that other tests rely
 * on must also behave as expected: lane lookup, call recording, the passenger distance check, and
 * a file factory that throws on unknown names.
 */
#include "CarLogic/Fakes/FakeWorld.h"
#include "Platform/MFC/Exception.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace CarLogic;
using CarLogic::LogicEngine::IBindable;

namespace {

// A world class that names a shared base again beside an interface that already has it,
// as the game's lanes do: the virtual bases keep it one subobject.
class CRepeatedBasesLane : public virtual ILane, public virtual IRoad, public virtual IBindable {
public:
    // Fixed answers let a test confirm, through GetOffset, that a cast reached this object.
    double GetOffset() override { return 1.5; }
    CSharedPtr<IAmbientObject> FindAmbientObject(CSharedPtr<IDrivableObject>, float, float) override {
        return CSharedPtr<IAmbientObject>();
    }
    bool IsUpLane() override { return true; }
};

} // namespace

TEST(WorldInterfaces, CheckedCastsReachEveryInterfaceOfOneObject)
{
    CSharedPtr<IDrivableObject> driven(new Fakes::FakeTaxi);
    // Building a CSharedPtr of another interface does a checked cast that shares the reference
    // count, which makes the count 2; a failed cast gives a null pointer rather than throwing.
    CSharedPtr<ITaxi> taxi(driven);
    ASSERT_FALSE(taxi.IsNull());
    EXPECT_EQ(driven.GetCount(), 2);
    EXPECT_TRUE(CSharedPtr<IBus>(driven).IsNull());

    // Converting up to IBindable needs no cast; from IBindable the taxi is found to be a car with
    // a door but not a road.
    CSharedPtr<IBindable> bindable = driven;
    EXPECT_FALSE(CSharedPtr<IAmbientCarWithDoor>(bindable).IsNull());
    EXPECT_TRUE(CSharedPtr<IRoad>(bindable).IsNull());

    CSharedPtr<IAmbientCar> bus(new Fakes::FakeBus);
    EXPECT_FALSE(CSharedPtr<IBus>(bus).IsNull());
    CSharedPtr<IDrivableObject> walker(new Fakes::FakeWalker);
    EXPECT_TRUE(CSharedPtr<IAmbientCar>(walker).IsNull());
}

TEST(WorldInterfaces, StripsAreRoadsButNotObjects)
{
    // Lanes and sidewalks cast to IRoad but not to IAmbientObject, and a sidewalk is not a lane.
    CSharedPtr<IBindable> lane(new Fakes::FakeLane(-2, 3, true));
    EXPECT_FALSE(CSharedPtr<IRoad>(lane).IsNull());
    EXPECT_TRUE(CSharedPtr<IAmbientObject>(lane).IsNull());

    CSharedPtr<IBindable> sidewalk(new Fakes::FakeSidewalk(8));
    EXPECT_FALSE(CSharedPtr<IRoad>(sidewalk).IsNull());
    EXPECT_TRUE(CSharedPtr<ILane>(sidewalk).IsNull());

    CSharedPtr<IBindable> repeated(new CRepeatedBasesLane);
    CSharedPtr<IRoad> road(repeated);
    ASSERT_FALSE(road.IsNull());
    EXPECT_EQ(road->GetOffset(), 1.5);
    // Because the bases are virtual, the IBindable reached through IRoad is the same subobject, so
    // the two addresses are equal.
    EXPECT_EQ(static_cast<IBindable*>(road.Get()), repeated.Get());
}

// Each interface's accessor against the checked cast of the complete object: the same
// pointer, or null for both.
template <class Interface>
void ExpectAccessorMatchesCast(IBindable& object, const char* kind)
{
    // dynamic_cast on the complete object gives the reference answer; InterfaceOf must return
    // exactly that pointer, null included.
    Interface* cast = dynamic_cast<Interface*>(&object);
    EXPECT_EQ(LogicEngine::InterfaceOf<Interface>(object), cast) << kind << " as " << typeid(Interface).name();
}

TEST(WorldInterfaces, AccessorsAnswerAsCheckedCasts)
{
    Fakes::FakeObject object;
    Fakes::FakeWalker walker;
    Fakes::FakeCar car;
    Fakes::FakeCarWithDoor doorCar;
    Fakes::FakeTaxi taxi;
    Fakes::FakeBus bus;
    Fakes::FakeBusStop stop;
    Fakes::FakeSignal signal;
    Fakes::FakeLane lane(-2, 3, true);
    Fakes::FakeSidewalk sidewalk(8);
    CRepeatedBasesLane repeated;
    const struct {
        IBindable* object;
        const char* kind;
    } objects[] = {{&object, "object"}, {&walker, "walker"}, {&car, "car"},   {&doorCar, "door car"},
                   {&taxi, "taxi"},     {&bus, "bus"},       {&stop, "stop"}, {&signal, "signal"},
                   {&lane, "lane"},     {&sidewalk, "sidewalk"}, {&repeated, "repeated bases"}};
    // Every fake, plus the class with repeated bases, is checked against all ten interfaces.
    for (const auto& o : objects) {
        ExpectAccessorMatchesCast<IAmbientObject>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IDrivableObject>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IAmbientCar>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IAmbientCarWithDoor>(*o.object, o.kind);
        ExpectAccessorMatchesCast<ITaxi>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IBus>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IRoad>(*o.object, o.kind);
        ExpectAccessorMatchesCast<ILane>(*o.object, o.kind);
        ExpectAccessorMatchesCast<ISignal>(*o.object, o.kind);
        ExpectAccessorMatchesCast<IBusStop>(*o.object, o.kind);
    }
    // Reached through another interface of the same object, the answer is the same.
    IAmbientObject& asObject = taxi;
    // AsTaxi called through the IAmbientObject base returns the ITaxi subobject of the same taxi,
    // and AsBus returns null.
    EXPECT_EQ(asObject.AsTaxi(), static_cast<ITaxi*>(&taxi));
    EXPECT_EQ(asObject.AsBus(), nullptr);
}

TEST(WorldInterfaces, FakeWorldFindsLanesAndNeighbours)
{
    Fakes::FakeWorld world;
    world.BuildTwoLaneRoad();
    struct Case {
        float x;
        int choice;
        double offset; // 0: no lane
    } cases[] = {
        {-5, 0, -5}, {-2, 1, -5}, {-5, 1, 0}, {-2, 2, 2}, {5, 2, 0}, {0.2f, 0, 0}, {6, 0, 5},
    };
    // A zero offset in the table means no lane is expected; for example, GetLane(-2, 1) must
    // return the lane at offset -5, and GetLane(5, 2) must return nothing.
    for (const Case& c : cases) {
        CSharedPtr<ILane> lane = world.GetLane(c.x, c.choice);
        if (c.offset == 0)
            EXPECT_TRUE(lane.IsNull()) << c.x << " " << c.choice;
        else
            EXPECT_EQ(lane.IsNull() ? 0 : lane->GetOffset(), c.offset) << c.x << " " << c.choice;
    }
    // GetLane logs each call with its arguments, so the loop's first call is recorded as
    // "GetLane(-5, 0)".
    EXPECT_EQ(world.CallsOf("GetLane").front(), "GetLane(-5, 0)");
}

TEST(WorldInterfaces, FakesRecordTheirCalls)
{
    Fakes::FakeBus bus;
    // Calls made through the borrowed interface pointer are recorded in the local bus's own log.
    CSharedPtr<IAmbientCarWithDoor> car = Fakes::Borrow<IAmbientCarWithDoor>(bus);
    car->Steer(1, 0.25f);
    car->SetWinker(0, true);
    car->OpenDoor();
    float x, y;
    car->GetPosition(x, y);
    // Each call is logged with its arguments as written: floats such as 0.25, and booleans as
    // "on".
    EXPECT_EQ(bus.calls, (std::vector<std::string>{"Steer(1, 0.25)", "SetWinker(0, on)", "OpenDoor()",
                                                   "GetPosition()"}));
    EXPECT_EQ(bus.CallsOf("SetWinker").size(), 1u);
    EXPECT_TRUE(bus.winkerOn[0]);

    bus.passengerGetsOff = true;
    // With passengerGetsOff set, a distance of 5.0 answers false and 5.1 answers true, and
    // afterwards the flag is cleared.
    EXPECT_FALSE(bus.CheckPassengerDistance(5.0));
    EXPECT_TRUE(bus.CheckPassengerDistance(5.1));
    EXPECT_FALSE(bus.passengerGetsOff);
}

TEST(WorldInterfaces, FakeFactoryServesTextsAndThrowsForMissingFiles)
{
    Fakes::FakeDataSourceFactory factory;
    factory.files["Car.txt"] = "p(x).";
    // A known name serves its text under that name; lookup is case-sensitive, so "car.txt" throws
    // a CException, and both attempts are logged in opened.
    CSharedPtr<IDataSource> source = factory.CreateDataSource("Car.txt");
    EXPECT_EQ(std::string(source->GetData(), source->GetSize()), "p(x).");
    EXPECT_EQ(source->GetName(), CString("Car.txt"));
    try {
        factory.CreateDataSource("car.txt");
        FAIL() << "a missing file must throw";
    } catch (CException* error) {
        error->Delete();
    }
    EXPECT_EQ(factory.opened, (std::vector<std::string>{"Car.txt", "car.txt"}));
}
