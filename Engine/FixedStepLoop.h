#pragma once
// Turns the game clock of each frame into whole fixed steps of world time.
#include <functional>

namespace Engine {

class CFixedStepLoop {
public:
    explicit CFixedStepLoop(double step) : step_(step) {}

    // Runs as many steps as the time since the last call holds; the time left over waits
    // for the next frame. The first call only takes the time and runs one step with lag 0.
    // beforeStep runs before each step of accumulated time (not before the first call's).
    // The lag handed to each step is how far its time lies before now (zero or negative).
    void Advance(double now, const std::function<void(double lag)>& step,
                 const std::function<void()>& beforeStep = nullptr);

    double GetStep() const { return step_; }
    double GetAccumulated() const { return accumulator_; }

private:
    double step_;
    double last_ = 0.0;
    double accumulator_ = 0.0;
};

} // namespace Engine
