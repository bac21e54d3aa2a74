#pragma once
// The gauge drawn at the mouse cursor: twelve rows of lines that light up with the
// throttle (upwards, red to yellow) or the brake (downwards, blue).
#include <cstdint>
#include <vector>

namespace DX8 {
class CDirect3DDevice;
}

namespace Engine {

class CCursor {
public:
    struct SVertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;
    };
    static constexpr std::uint32_t FVF = 0x44;
    static constexpr int Rows = 12;

    CCursor();
    // Kept within -1..1.
    void SetValue(double value);
    double GetValue() const { return value_; }
    // The vertices Draw sends for an anchor at (x, y): a pair per row.
    std::vector<SVertex> MakeVertices(float x, float y) const;
    void Draw(float x, float y, DX8::CDirect3DDevice* device) const;

private:
    double value_ = 0.0;
    std::vector<SVertex> up_;
    std::vector<SVertex> down_;
};

} // namespace Engine
