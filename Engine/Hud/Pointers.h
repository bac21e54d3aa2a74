#pragma once
// The two pointers of the meter frame: how far along the course the bike is, and how much
// of the time limit is used. Each travels 100 pixels from x = 429.
#include "DX8/Sprite.h"

#include <memory>

namespace DX8 {
class CDirect3DDevice;
}

namespace Engine {

class CPointer {
public:
    CPointer(DX8::CDirect3DDevice* device, float y);
    virtual ~CPointer() = default;
    int GetX() const { return x_; }
    void Draw();

    static constexpr int BaseX = 429;
    static constexpr int Travel = 100;

protected:
    void SetX(int x) { x_ = x; }

private:
    std::unique_ptr<DX8::CSprite> sprite_;
    float y_;
    int x_ = BaseX;
};

class CDistanceIndicator : public CPointer {
public:
    explicit CDistanceIndicator(DX8::CDirect3DDevice* device) : CPointer(device, 22.0f) {}
    void SetTotal(double total);
    // Kept at most at the total.
    void SetPosition(double position);

private:
    void Recompute();
    double total_ = 0.0;
    double position_ = 0.0;
};

class CTimeLimit : public CPointer {
public:
    CTimeLimit(DX8::CDirect3DDevice* device, double limit) : CPointer(device, 33.0f), limit_(limit) {}
    void SetRemaining(double remaining);

private:
    double limit_;
};

} // namespace Engine
