#include "Engine/FixedStepLoop.h"

namespace Engine {

void CFixedStepLoop::Advance(double now, const std::function<void(double lag)>& step,
                             const std::function<void()>& beforeStep)
{
    if (last_ == 0.0) {
        last_ = now;
        step(0.0);
        return;
    }
    accumulator_ += now - last_;
    last_ = now;
    double lag = -accumulator_;
    // Strictly greater: a frame of exactly one step leaves its time for the next frame.
    while (accumulator_ > step_) {
        if (beforeStep)
            beforeStep();
        step(lag);
        accumulator_ -= step_;
        lag += step_;
    }
}

} // namespace Engine
