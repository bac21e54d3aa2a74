#pragma once
// The smoking driver's ash-tapping cycle: smoking, waiting to tap, raising the hand, holding,
// lowering, and round again. The wait ends only when the car's rules tap the ash.

namespace Engine {

class CCigaretteState {
public:
    enum EState { Smoking = 0, WaitingToTap, Raising, Holding, Lowering };

    CCigaretteState();

    // One step while the car smokes.
    void Advance(double step);
    bool NeedToTapAsh() const { return state_ == WaitingToTap; }
    // Ends the wait; nothing in any other state.
    void TapAsh();
    // How far the hand is raised, 0 to 1.
    double GetProgress() const;
    // The hand shows while it is raised, held or lowered.
    bool IsHandShown() const { return state_ >= Raising; }
    EState GetState() const { return state_; }

    void SetSmoking(bool smoking) { smoking_ = smoking; }
    bool IsSmoking() const { return smoking_; }

private:
    void Enter(EState state);

    EState state_ = Smoking;
    double duration_ = 0.0;
    double time_ = 0.0;
    bool smoking_ = false;
};

} // namespace Engine
