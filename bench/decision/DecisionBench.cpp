// Decision passes of ambient cars: the nine queries of a pass over a rule file whose judgements
// backtrack through several clauses, then over the game's own rules for an ordinary car, with
// the game's built-ins in a quiet world that answers without keeping records; last, one car
// alone against fifty sharing the cached rule set, each with bindings of its own.
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/LogicProgram.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <time.h>
#include <vector>

using namespace CarLogic::LogicEngine;

namespace {

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char rules[] = R"(
% judgements
higherJudgement(stop) :- gap(G), less(G, 5).
higherJudgement(follow) :- gap(G), less(G, 30).
higherJudgement(cruise).
gap(G) :- distanceAhead(D), plus(D, -2, G).
distanceAhead(D) :- lead(L), plus(L, 0, D).
lead(40).
moveJudgement(keep) :- myHigher(cruise).
moveJudgement(keep) :- myHigher(follow).
moveJudgement(stay).
myHigher(X) :- myHigherJudgement(X).
speedJudgement(S) :- limit(L), plus(L, 0, S).
limit(40).
% actions
actionWheel(left, W) :- wanted(left, W), less(0, W).
actionWheel(right, W) :- wanted(right, W), less(0, W).
wanted(left, 0).
wanted(right, 0.2).
actionAcceleration(A) :- speedTarget(T), current(C), plus(T, -20, D), multiply(D, 0.1, A).
speedTarget(40).
current(32).
actionWinker(left, off).
actionWinker(right, on) :- wanted(right, W), less(0.1, W).
actionDoor(close).
actionSpecific(tapAsh) :- ash(yes).
ash(no).
)";

// A taxi that answers without keeping a record of its calls, so that the figures are the
// engine's own.
class CQuietTaxi : public CarLogic::ITaxi {
public:
    explicit CQuietTaxi(float y) : y_(y) {}
    void GetPosition(float& x, float& y) override { x = -2, y = y_; }
    void GetVelocity(float& x, float& y) override { x = 0, y = 30; }
    void GetSize(float& width, float& length) override { width = 2, length = 4; }
    int GetSpecialState() override { return 0; }
    float GetMaxMovePerformance() override { return 1; }
    float GetMaxAccelerationPerformance() override { return 1; }
    bool IsRunningInUpLane() override { return true; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(int, float, float) override { return {}; }
    void Steer(int, float amount) override { steered += amount; }
    void Accelerate(float amount) override { accelerated += amount; }
    int GetWinkerTime(int) override { return 0; }
    bool NeedToTapAsh() override { return false; }
    void TapAsh() override {}
    void SetWinker(int, bool) override {}
    int GetDoorState() override { return 1; }
    void OpenDoor() override {}
    void CloseDoor() override {}
    bool IsEmpty() override { return true; }
    bool CheckVisitorDistance(double) override { return false; }

    float steered = 0;
    float accelerated = 0;

private:
    float y_;
};

// Lanes and sidewalks that answer without a record either: the fakes' records would print
// every call.
class CQuietLane : public CarLogic::ILane {
public:
    CQuietLane(double offset, bool up) : offset_(offset), up_(up) {}
    double GetOffset() override { return offset_; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CSharedPtr<CarLogic::IDrivableObject>, float,
                                                           float) override
    {
        return {};
    }
    bool IsUpLane() override { return up_; }

private:
    double offset_;
    bool up_;
};

class CQuietSidewalk : public CarLogic::ISidewalk {
public:
    explicit CQuietSidewalk(double offset) : offset_(offset) {}
    double GetOffset() override { return offset_; }

private:
    double offset_;
};

class CQuietWorld : public CarLogic::IVirtualWorld {
public:
    CSharedPtr<CarLogic::IAmbientCar> GetPlayerBike() override { return {}; }
    CSharedPtr<CarLogic::ILane> GetLane(float, int laneChoice) override
    {
        return laneChoice == 0 ? lane_ : CSharedPtr<CarLogic::ILane>();
    }
    CSharedPtr<CarLogic::ISidewalk> GetSidewalk(int side) override { return sidewalks_[side & 1]; }
    CSharedPtr<CarLogic::IAmbientObject> FindTaxiVisitor(float, float, bool) override { return {}; }
    int GetSpeedLimit(float) override { return 40; }
    double GetLogicInterval() override { return 0.2; }
    CSharedPtr<CarLogic::IBusStop> FindBusStop(float, float, bool) override { return {}; }
    CSharedPtr<CarLogic::IAmbientObject> FindObjectAhead(float, float, float, bool) override { return {}; }
    float GetGoalPosition() override { return 750; }

private:
    CSharedPtr<CarLogic::ILane> lane_{new CQuietLane(-2, true)};
    CSharedPtr<CarLogic::ISidewalk> sidewalks_[2] = {CSharedPtr<CarLogic::ISidewalk>(new CQuietSidewalk(-8)),
                                                     CSharedPtr<CarLogic::ISidewalk>(new CQuietSidewalk(8))};
};

// The game's rule files, by their names under "GameData/CarLogic/"; tools/bench runs from the
// project root.
void AddShippedRuleFiles(Fakes::FakeDataSourceFactory& factory)
{
    const std::filesystem::path folder = "data/GameData/CarLogic";
    if (!std::filesystem::exists(folder))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        factory.files[entry.path().lexically_relative(folder).generic_string()] = text;
    }
}

// The time of one pass of one program, in seconds, over one run of at least 200 rounds of
// every program, and as many passes in all for one program as for many.
double TimeRun(std::vector<std::unique_ptr<CLogicProgram>>& programs)
{
    const int rounds = std::max(200, 10000 / static_cast<int>(programs.size()));
    double start = Seconds();
    for (int round = 0; round < rounds; ++round) {
        for (auto& program : programs)
            program->Think();
    }
    return (Seconds() - start) / (rounds * static_cast<double>(programs.size()));
}

// The best of five runs.
double TimePasses(std::vector<std::unique_ptr<CLogicProgram>>& programs)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, TimeRun(programs));
    return best;
}

} // namespace

int main()
{
    CQuietWorld world;
    Fakes::FakeDataSourceFactory factory;
    factory.files["BenchCar.txt"] = rules;
    std::vector<std::unique_ptr<CQuietTaxi>> cars;
    std::vector<std::unique_ptr<CLogicProgram>> programs;
    for (int i = 0; i < 100; ++i) {
        cars.push_back(std::make_unique<CQuietTaxi>(static_cast<float>(i * 10)));
        programs.push_back(std::make_unique<CLogicProgram>(&world, cars.back().get(), factory, "BenchCar.txt"));
    }

    double pass = TimePasses(programs);
    std::printf("decision: decision_pass_us = %.2f\n", pass * 1e6);
    std::printf("decision: passes_per_second = %.0f\n", 1 / pass);

    // The same with the game's own rules for an ordinary car.
    AddShippedRuleFiles(factory);
    if (factory.files.count("CarLogic01.txt")) {
        std::vector<std::unique_ptr<CLogicProgram>> shipped;
        for (auto& car : cars)
            shipped.push_back(std::make_unique<CLogicProgram>(&world, car.get(), factory, "CarLogic01.txt"));
        std::printf("decision: shipped_car_pass_us = %.2f\n", TimePasses(shipped) * 1e6);

        // One car alone against a street of cars taking their passes in turn: every program
        // has its own bindings over the one cached rule set, as in the game.
        std::vector<std::unique_ptr<CLogicProgram>> single;
        single.push_back(std::make_unique<CLogicProgram>(&world, cars.front().get(), factory, "CarLogic01.txt"));
        std::vector<std::unique_ptr<CLogicProgram>> street(std::make_move_iterator(shipped.begin()),
                                                           std::make_move_iterator(shipped.begin() + 50));
        // Runs alternate, so that the shared machine's load weighs on both alike.
        double singlePass = 1e9, sharedPass = 1e9;
        for (int run = 0; run < 15; ++run) {
            singlePass = std::min(singlePass, TimeRun(single));
            sharedPass = std::min(sharedPass, TimeRun(street));
        }
        std::printf("decision: single_rules_pass_us = %.2f\n", singlePass * 1e6);
        std::printf("decision: shared_rules_pass_us = %.2f\n", sharedPass * 1e6);
        std::printf("decision: ratio = %.2f\n", sharedPass / singlePass);
    }
    return cars.front()->steered > 0 ? 0 : 1; // the rules did steer
}
