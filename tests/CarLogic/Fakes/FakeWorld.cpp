/*
 * Bodies of the fakes in FakeWorld.h. CallLog formats each call and stores it, and every fake
 * method records its call and then answers from the public fields a test set. A few answers depend
 * on the arguments: the taxi and bus distance checks pass only after enough seconds, GetLane picks
 * a lane by x and a choice of neighbour, and the data source factory serves in-memory texts by
 * name or throws.
 */
#include "CarLogic/Fakes/FakeWorld.h"

#include "Platform/MFC/Exception.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Fakes {

std::vector<std::string> CallLog::CallsOf(const std::string& operation) const
{
    std::vector<std::string> result;
    for (const std::string& call : calls) {
        // Comparing against "op(" makes "Steer" match "Steer(0, 0.5)" but not a longer name
        // starting with "Steer".
        if (call.compare(0, operation.size() + 1, operation + "(") == 0)
            result.push_back(call);
    }
    return result;
}

void CallLog::Record(const char* format, ...)
{
    // With recording off nothing is formatted or stored, so the log makes no heap allocations.
    if (!recording)
        return;
    // Calls are capped at 255 characters; vsnprintf cuts longer ones and still ends them with NUL.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    calls.emplace_back(text);
}

bool FakeTaxi::CheckVisitorDistance(double secondsOpen)
{
    Record("CheckVisitorDistance(%g)", secondsOpen);
    // A visitor counts as close only once the door has been open for more than 2 seconds.
    return secondsOpen > 2.0;
}

bool FakeBus::PassengerWhoGetOffExists(CSharedPtr<CarLogic::IBusStop> busStop)
{
    Record("PassengerWhoGetOffExists()");
    // A raw pointer that takes no share; it is valid only while the test still holds the stop.
    lastBusStop = busStop.Get();
    return passengerGetsOff;
}

void FakeBus::TurnOffBusStopLamp()
{
    Record("TurnOffBusStopLamp()");
    lampOn = false;
}

bool FakeBus::CheckPassengerDistance(double secondsOpen)
{
    Record("CheckPassengerDistance(%g)", secondsOpen);
    // The passenger is done after 5 seconds. Answering true also clears passengerGetsOff, so
    // PassengerWhoGetOffExists then answers false.
    if (secondsOpen <= 5.0)
        return false;
    passengerGetsOff = false;
    return true;
}

CSharedPtr<CarLogic::IAmbientObject> FakeLane::FindAmbientObject(CSharedPtr<CarLogic::IDrivableObject> asker,
                                                                  float lower, float upper)
{
    Record("FindAmbientObject(%g, %g)", lower, upper);
    lastAsker = asker.Get();
    return found;
}

void FakeWorld::BuildTwoLaneRoad()
{
    // 3 m lanes cover -6.5 to -3.5, -3.5 to -0.5, 0.5 to 3.5 and 3.5 to 6.5, leaving a gap around
    // x 0.
    lanes = {CSharedPtr<FakeLane>(new FakeLane(-5, 3, true)), CSharedPtr<FakeLane>(new FakeLane(-2, 3, true)),
             CSharedPtr<FakeLane>(new FakeLane(2, 3, false)), CSharedPtr<FakeLane>(new FakeLane(5, 3, false))};
    sidewalks[0] = CSharedPtr<FakeSidewalk>(new FakeSidewalk(-8));
    sidewalks[1] = CSharedPtr<FakeSidewalk>(new FakeSidewalk(8));
}

CSharedPtr<CarLogic::ILane> FakeWorld::GetLane(float x, int laneChoice)
{
    Record("GetLane(%g, %d)", x, laneChoice);
    // The first lane covering x wins, so x -3.5, on a shared edge, goes to lane 0.
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (std::fabs(x - lanes[i]->offset) > lanes[i]->width / 2)
            continue;
        std::size_t chosen = i;
        // Choice 1 takes the left neighbour (lower index), choice 2 the right one, and anything
        // else the lane itself. For example, x -2 with choice 2 gives index 1 + 1 = 2, the lane at
        // 2; x 5 with choice 2 gives 4, which is out of range, so the handle is empty.
        if (laneChoice == 1) {
            if (i == 0)
                return CSharedPtr<CarLogic::ILane>();
            chosen = i - 1;
        } else if (laneChoice == 2) {
            chosen = i + 1;
        }
        if (chosen >= lanes.size())
            return CSharedPtr<CarLogic::ILane>();
        return lanes[chosen];
    }
    return CSharedPtr<CarLogic::ILane>();
}

CSharedPtr<CarLogic::ISidewalk> FakeWorld::GetSidewalk(int side)
{
    Record("GetSidewalk(%d)", side);
    // Only sides 0 and 1 exist; any other side gets an empty handle.
    return side == 0 || side == 1 ? sidewalks[side] : CSharedPtr<FakeSidewalk>();
}

CSharedPtr<CarLogic::IAmbientObject> FakeWorld::FindTaxiVisitor(float from, float to, bool up)
{
    Record("FindTaxiVisitor(%g, %g, %s)", from, to, up ? "up" : "down");
    return taxiVisitor;
}

int FakeWorld::GetSpeedLimit(float y)
{
    Record("GetSpeedLimit(%g)", y);
    return speedLimit;
}

CSharedPtr<CarLogic::IBusStop> FakeWorld::FindBusStop(float from, float to, bool up)
{
    Record("FindBusStop(%g, %g, %s)", from, to, up ? "up" : "down");
    return busStop;
}

CSharedPtr<CarLogic::IAmbientObject> FakeWorld::FindObjectAhead(float reference, float lower, float upper,
                                                                 bool up)
{
    Record("FindObjectAhead(%g, %g, %g, %s)", reference, lower, upper, up ? "up" : "down");
    return objectAhead;
}

namespace {

class InMemoryDataSource : public CarLogic::IDataSource {
public:
    InMemoryDataSource(const CString& name, std::string text) : name_(name), text_(std::move(text)) {}
    CString GetName() override { return name_; }
    std::size_t GetSize() override { return text_.size(); }
    const char* GetData() override { return text_.data(); }

private:
    CString name_;
    std::string text_;
};

} // namespace

CSharedPtr<CarLogic::IDataSource> FakeDataSourceFactory::CreateDataSource(const CString& name)
{
    // Every name asked for is logged before the lookup, misses included.
    opened.push_back(name.Std());
    auto file = files.find(name.Std());
    // The exception is thrown as a heap pointer, so whoever catches it owns it.
    if (file == files.end())
        throw new CFileException(name);
    // The source holds its own copy of the text, so later changes to files do not reach it.
    return CSharedPtr<CarLogic::IDataSource>(new InMemoryDataSource(name, file->second));
}

} // namespace Fakes
