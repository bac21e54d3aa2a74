#pragma once
// The bike's meter: a dial with ticks and a needle standing at the bike's meter frame, the
// digital speed, a bar gauge of the remaining durability, and the distance and time readouts,
// drawn glyph by glyph from small atlases.
#include "DX8/Sprite.h"
#include "DX8/Texture.h"
#include "Platform/D3DX/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace DX8 {
class CDirect3DDevice;
}

namespace Engine {

class CSpeedMeter {
public:
    // fullScale: the dial's top speed; barScale: the bar gauge's full value.
    CSpeedMeter(DX8::CDirect3DDevice* device, double fullScale, double barScale);
    ~CSpeedMeter();
    CSpeedMeter(const CSpeedMeter&) = delete;
    CSpeedMeter& operator=(const CSpeedMeter&) = delete;

    void SetSpeed(double speed) { speed_ = speed; }
    void SetBarValue(double value) { bar_ = value; }
    void SetDistance(double position, double goal)
    {
        position_ = position;
        goal_ = goal;
    }
    void SetTime(double remaining, double limit)
    {
        remaining_ = remaining;
        limit_ = limit;
    }

    // Degrees of the dial for a value: 220 at 0, -10 at full scale.
    double GetAngle(double value) const { return 220.0 - 230.0 * value / fullScale_; }
    // The texts of the readouts as they are drawn.
    std::string GetSpeedText() const;
    std::string GetDistanceText() const;
    std::string GetTimeText() const;

    // The screen-space parts.
    void Draw();
    // The dial in the x-y plane of the meter frame (metres, facing the rider), placed by the
    // frame's world matrix under the world's view and projection.
    void DrawDial(const D3DXMATRIX& world);

private:
    void DrawSpeed();
    void DrawBar();
    void DrawReadout(const std::string& text, float x, float y);

    DX8::CDirect3DDevice* device_;
    double fullScale_;
    double barScale_;
    double speed_ = 0.0;
    double bar_ = 0.0;
    double position_ = 0.0;
    double goal_ = 0.0;
    double remaining_ = 0.0;
    double limit_ = 0.0;
    // Readout glyphs, speed digits, the dial's atlas.
    std::unique_ptr<DX8::CSprite> font_;
    std::unique_ptr<DX8::CSprite> digits_;
    std::unique_ptr<DX8::CSprite> dial_;
    std::unique_ptr<DX8::CTexture> dialTexture_;
};

} // namespace Engine
