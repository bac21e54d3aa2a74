#pragma once
// The endings that fade the world out and then report their result: time up, the bike's
// crash and the licence suspension. The world goes on moving under the fade.
#include "Engine/EngineController.h"
#include "Engine/Sequences/Direction.h"

namespace Engine {

class CFadeOutDirection : public CDirection {
public:
    CFadeOutDirection(CEngineController* controller, int result) : controller_(controller), result_(result) {}
    void Begin() override;
    void Update() override;
    void Render() override { controller_->DrawWorld(); }
    void Finish() override { controller_->EndRun(result_); }

private:
    CEngineController* controller_;
    int result_;
};

class CTimeUpDirection : public CFadeOutDirection {
public:
    explicit CTimeUpDirection(CEngineController* controller) : CFadeOutDirection(controller, 1) {}
};

class CBikeCrashDirection : public CFadeOutDirection {
public:
    explicit CBikeCrashDirection(CEngineController* controller) : CFadeOutDirection(controller, 2) {}
};

class CLicenseDeprivationDirection : public CFadeOutDirection {
public:
    explicit CLicenseDeprivationDirection(CEngineController* controller) : CFadeOutDirection(controller, 3) {}
};

} // namespace Engine
