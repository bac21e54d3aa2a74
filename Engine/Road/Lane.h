#pragma once
// The strips of the road that the logic engine sees: lanes and sidewalks.
#include "CarLogic/IRoad.h"

#include <memory>
#include <vector>

namespace Engine {

class CVirtualWorld;

class CLane : public virtual CarLogic::ILane {
public:
    CLane(bool up, double center, double width, CVirtualWorld* world)
        : up_(up), center_(center), width_(width), world_(world)
    {
    }

    double GetOffset() override { return center_; }
    // The world's object search over this lane's band.
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CSharedPtr<CarLogic::IDrivableObject> asker, float lower,
                                                           float upper) override;
    bool IsUpLane() override { return up_; }
    double GetWidth() const { return width_; }

private:
    bool up_;
    double center_;
    double width_;
    CVirtualWorld* world_;
};

// Owns its lanes.
using CLaneList = std::vector<std::unique_ptr<CLane>>;

class CSidewalk : public virtual CarLogic::ISidewalk {
public:
    explicit CSidewalk(double center) : center_(center) {}
    double GetOffset() override { return center_; }

private:
    double center_;
};

} // namespace Engine
