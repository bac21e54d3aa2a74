#pragma once
// The frames-per-second counter: two digits over a background, cut from one texture atlas.
#include "DX8/Vertex.h"

#include <array>
#include <memory>

namespace DX8 {
class CDirect3DDevice;
class CTexture;
} // namespace DX8

namespace Engine {

class CFPSMeter {
public:
    explicit CFPSMeter(DX8::CDirect3DDevice* device);
    ~CFPSMeter();
    CFPSMeter(const CFPSMeter&) = delete;
    CFPSMeter& operator=(const CFPSMeter&) = delete;

    // Capped at 99, shown as two digits.
    void SetValue(double value);
    double GetValue() const { return value_; }
    // The digit a cell shows (0 tens, 1 units).
    int GetDigit(int cell) const { return digits_[static_cast<std::size_t>(cell)]; }
    void Draw();

private:
    void SetQuad(int quad, float x, float y, float width, float height, float u, float v);
    void ShowDigits(int value);

    DX8::CDirect3DDevice* device_;
    std::unique_ptr<DX8::CTexture> texture_;
    // A background and two digits, each two triangles.
    std::array<DX8::D3DTLVERTEX, 18> vertices_{};
    std::array<int, 2> digits_{};
    double value_ = 0.0;
};

} // namespace Engine
