/*
 * A five-state cycle whose timed states each get a base duration stretched at random. Advance adds
 * to the time and, when the duration is used up, enters the next state modulo 5. The wait to tap
 * has no time of its own: Advance returns early there and only TapAsh moves it on.
 */
#include "Engine/Roadside/CigaretteState.h"

#include "Engine/WorldRandom.h"

namespace Engine {

CCigaretteState::CCigaretteState() { Enter(Smoking); }

void CCigaretteState::Enter(EState state)
{
    // Indexed by EState; the wait's zero is never timed.
    static const double baseDurations[] = {1.0, 0.0, 1.0, 2.0, 1.0};
    state_ = state;
    // Each driver's rhythm differs a little: up to 30 % either way.
    const int r = static_cast<int>(WorldRandom(60));
    // r of 0 gives 1.30 times the base and r of 59 gives 0.71 times; a base of 2 s becomes 2.6 s
    // or 1.42 s.
    duration_ = baseDurations[state] * (1.0 + (30 - r) * 0.01);
    time_ = 0.0;
}

void CCigaretteState::Advance(double step)
{
    if (state_ == WaitingToTap) {
        return;
    }
    time_ += step;
    if (time_ >= duration_) {
        time_ = duration_;
        // Lowering wraps round to Smoking; the overshoot of the step is not carried over, since
        // Enter sets the time to 0.
        Enter(static_cast<EState>((state_ + 1) % 5));
    }
}

void CCigaretteState::TapAsh()
{
    if (state_ == WaitingToTap) {
        Enter(Raising);
    }
}

double CCigaretteState::GetProgress() const
{
    switch (state_) {
    case Raising:
        // A zero duration counts as fully raised.
        return duration_ > 0.0 ? time_ / duration_ : 1.0;
    case Holding:
        return 1.0;
    case Lowering:
        return duration_ > 0.0 ? 1.0 - time_ / duration_ : 0.0;
    default:
        return 0.0;
    }
}

} // namespace Engine
