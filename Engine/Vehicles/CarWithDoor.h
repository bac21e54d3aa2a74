#pragma once
// The door of a taxi or bus: closed, opening over 1.5 s, open and waiting until the boarding
// or alighting is over, open, closing over 1.5 s. Mixed into a car that implements the
// taxi's or the bus's logic interface.
#include "CarLogic/IAmbientObject.h"

namespace Engine {

template <class Interface>
class CCarWithDoor : public virtual Interface {
public:
    enum EPhase { Closed = 0, Opening, Waiting, Open, Closing };

    int GetDoorState() override
    {
        switch (phase_) {
        case Closed:
            return 1;
        case Open:
            return 0;
        default:
            return 2;
        }
    }
    // The phase timer is kept: a door reopened while closing starts from the time already run.
    void OpenDoor() override
    {
        phase_ = Opening;
        OnDoorOpening();
    }
    void CloseDoor() override { phase_ = Closing; }

    int GetDoorPhase() const { return phase_; }
    // 0 closed to 1 open.
    double GetDoorOpening() const { return opening_; }

protected:
    virtual void OnDoorOpening() = 0;
    virtual void OnDoorClosed() = 0;
    // The wait test of the open door: the taxi's visitor or the bus's passengers.
    virtual bool IsDoorWaitOver(double secondsOpen) = 0;

    void StepDoor(double step)
    {
        switch (phase_) {
        case Closed:
            opening_ = 0.0;
            break;
        case Opening:
            timer_ += step;
            opening_ = timer_ / DoorTime;
            if (timer_ > DoorTime) {
                timer_ = 0.0;
                phase_ = Waiting;
                opening_ = 1.0;
            }
            break;
        case Waiting:
            opening_ = 1.0;
            timer_ += step;
            if (IsDoorWaitOver(timer_)) {
                timer_ = 0.0;
                phase_ = Open;
            }
            break;
        case Open:
            opening_ = 1.0;
            break;
        case Closing:
            timer_ += step;
            opening_ = 1.0 - timer_ / DoorTime;
            if (timer_ > DoorTime) {
                timer_ = 0.0;
                opening_ = 0.0;
                phase_ = Closed;
                OnDoorClosed();
            }
            break;
        }
    }

private:
    static constexpr double DoorTime = 1.5;

    int phase_ = Closed;
    double timer_ = 0.0;
    double opening_ = 0.0;
};

} // namespace Engine
