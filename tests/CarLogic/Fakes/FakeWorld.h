#pragma once
// A scripted world for logic-engine tests: every fake answers from public fields that a test
// sets, and writes each call it receives into its `calls`, as "Steer(0, 0.5)" with numbers in
// "%g" form.
#include "CarLogic/DataSource.h"
#include "CarLogic/IVirtualWorld.h"

#include <map>
#include <string>
#include <vector>

namespace Fakes {

class CallLog {
public:
    std::vector<std::string> calls;
    bool recording = true; // off for a test that counts heap blocks
    // The recorded calls of one operation, in order.
    std::vector<std::string> CallsOf(const std::string& operation) const;
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

template <class Interface>
class FakeAmbient : public Interface, public CallLog {
public:
    float x = 0, y = 0;
    float velocityX = 0, velocityY = 0;
    float width = 2, length = 4;

    void GetPosition(float& outX, float& outY) override {
        Record("GetPosition()");
        outX = x;
        outY = y;
    }
    void GetVelocity(float& outX, float& outY) override {
        Record("GetVelocity()");
        outX = velocityX;
        outY = velocityY;
    }
    void GetSize(float& outWidth, float& outLength) override {
        Record("GetSize()");
        outWidth = width;
        outLength = length;
    }
};

template <class Interface>
class FakeDrivable : public FakeAmbient<Interface> {
public:
    int specialState = 0;
    float maxMove = 1, maxAcceleration = 1;
    bool up = true;
    CSharedPtr<CarLogic::IAmbientObject> neighbour; // what FindAmbientObject finds

    int GetSpecialState() override { return this->Record("GetSpecialState()"), specialState; }
    float GetMaxMovePerformance() override { return this->Record("GetMaxMovePerformance()"), maxMove; }
    float GetMaxAccelerationPerformance() override {
        return this->Record("GetMaxAccelerationPerformance()"), maxAcceleration;
    }
    bool IsRunningInUpLane() override { return this->Record("IsRunningInUpLane()"), up; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(int laneChoice, float lower, float upper) override {
        this->Record("FindAmbientObject(%d, %g, %g)", laneChoice, lower, upper);
        return neighbour;
    }
    void Steer(int side, float amount) override { this->Record("Steer(%d, %g)", side, amount); }
    void Accelerate(float amount) override { this->Record("Accelerate(%g)", amount); }
};

template <class Interface>
class FakeCarOf : public FakeDrivable<Interface> {
public:
    int winkerTime[2] = {0, 0};
    bool winkerOn[2] = {false, false};
    bool needToTapAsh = false;

    int GetWinkerTime(int side) override {
        this->Record("GetWinkerTime(%d)", side);
        return winkerTime[side & 1];
    }
    bool NeedToTapAsh() override { return this->Record("NeedToTapAsh()"), needToTapAsh; }
    void TapAsh() override { this->Record("TapAsh()"); }
    void SetWinker(int side, bool on) override {
        this->Record("SetWinker(%d, %s)", side, on ? "on" : "off");
        winkerOn[side & 1] = on;
    }
};

template <class Interface>
class FakeCarWithDoorOf : public FakeCarOf<Interface> {
public:
    int doorState = 1;

    int GetDoorState() override { return this->Record("GetDoorState()"), doorState; }
    void OpenDoor() override { this->Record("OpenDoor()"); }
    void CloseDoor() override { this->Record("CloseDoor()"); }
};

// A walker: driven, but no car (no indicators, no ash, no door).
class FakeWalker : public FakeDrivable<CarLogic::IDrivableObject> {
public:
    FakeWalker() { specialState = 1; }
};

// An ordinary car; with specialState 2 it stands for the player's bike.
class FakeCar : public FakeCarOf<CarLogic::IAmbientCar> {};

class FakeCarWithDoor : public FakeCarWithDoorOf<CarLogic::IAmbientCarWithDoor> {};

class FakeTaxi : public FakeCarWithDoorOf<CarLogic::ITaxi> {
public:
    bool empty = true;

    bool IsEmpty() override { return Record("IsEmpty()"), empty; }
    bool CheckVisitorDistance(double secondsOpen) override;
};

class FakeBus : public FakeCarWithDoorOf<CarLogic::IBus> {
public:
    bool lampOn = false;
    bool passengerGetsOff = false;
    CarLogic::IBusStop* lastBusStop = nullptr;

    bool IsBusStopLampOn() override { return Record("IsBusStopLampOn()"), lampOn; }
    bool PassengerWhoGetOffExists(CSharedPtr<CarLogic::IBusStop> busStop) override;
    void TurnOffBusStopLamp() override;
    bool CheckPassengerDistance(double secondsOpen) override;
};

class FakeBusStop : public FakeAmbient<CarLogic::IBusStop> {
public:
    bool passengerWaiting = false;

    bool PassengerWhoGetOnExists() override { return Record("PassengerWhoGetOnExists()"), passengerWaiting; }
};

class FakeSignal : public FakeAmbient<CarLogic::ISignal> {
public:
    int state = 0;
    int stateTime = 0;
    float stopLine = 0;
    float crosswalk = 0;

    int GetState() override { return Record("GetState()"), state; }
    int GetStateTime() override { return Record("GetStateTime()"), stateTime; }
    float GetStopLinePosition() override { return Record("GetStopLinePosition()"), stopLine; }
    float GetCrosswalkPosition() override { return Record("GetCrosswalkPosition()"), crosswalk; }
};

// A scenery object that is on the road but drives nothing (a billboard, a passenger).
class FakeObject : public FakeAmbient<CarLogic::IAmbientObject> {};

class FakeLane : public CarLogic::ILane, public CallLog {
public:
    FakeLane(double offset, double width, bool up) : offset(offset), width(width), up(up) {}

    double offset;
    double width;
    bool up;
    CSharedPtr<CarLogic::IAmbientObject> found; // what FindAmbientObject finds
    CarLogic::IDrivableObject* lastAsker = nullptr;

    double GetOffset() override { return Record("GetOffset()"), offset; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CSharedPtr<CarLogic::IDrivableObject> asker,
                                                           float lower, float upper) override;
    bool IsUpLane() override { return Record("IsUpLane()"), up; }
};

class FakeSidewalk : public CarLogic::ISidewalk, public CallLog {
public:
    explicit FakeSidewalk(double offset) : offset(offset) {}

    double offset;

    double GetOffset() override { return Record("GetOffset()"), offset; }
};

class FakeWorld : public CarLogic::IVirtualWorld, public CallLog {
public:
    CSharedPtr<CarLogic::IAmbientCar> playerBike;
    // Ordered by offset, from the left (−x) to the right; each covers offset ± width / 2.
    std::vector<CSharedPtr<FakeLane>> lanes;
    CSharedPtr<FakeSidewalk> sidewalks[2];
    CSharedPtr<CarLogic::IAmbientObject> taxiVisitor;
    CSharedPtr<CarLogic::IBusStop> busStop;
    CSharedPtr<CarLogic::IAmbientObject> objectAhead;
    int speedLimit = 40;
    double logicInterval = 0.2;
    float goalPosition = 750;

    // Two lanes each way: x -5 and -2 up, 2 and 5 down, 3 m wide; sidewalks at -8 and 8.
    void BuildTwoLaneRoad();

    CSharedPtr<CarLogic::IAmbientCar> GetPlayerBike() override { return Record("GetPlayerBike()"), playerBike; }
    CSharedPtr<CarLogic::ILane> GetLane(float x, int laneChoice) override;
    CSharedPtr<CarLogic::ISidewalk> GetSidewalk(int side) override;
    CSharedPtr<CarLogic::IAmbientObject> FindTaxiVisitor(float from, float to, bool up) override;
    int GetSpeedLimit(float y) override;
    double GetLogicInterval() override { return Record("GetLogicInterval()"), logicInterval; }
    CSharedPtr<CarLogic::IBusStop> FindBusStop(float from, float to, bool up) override;
    CSharedPtr<CarLogic::IAmbientObject> FindObjectAhead(float reference, float lower, float upper,
                                                         bool up) override;
    float GetGoalPosition() override { return Record("GetGoalPosition()"), goalPosition; }
};

// Rule-file texts held in memory, by name (letter case significant).
class FakeDataSourceFactory : public CarLogic::IDataSourceFactory {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> opened; // every name asked for, in order

    // A missing file throws a CFileException by pointer, as a file layer would.
    CSharedPtr<CarLogic::IDataSource> CreateDataSource(const CString& name) override;
};

// A handle that does not own a fake kept on the test's stack.
template <class T>
CSharedPtr<T> Borrow(T& object) {
    return CSharedPtr<T>(&object, false);
}

} // namespace Fakes
