#pragma once
// A horizontal slider: a knob picture on a track, its value 0 to 1 by the knob's
// place; a listener hears of every change.
#include "View/Control.h"

#include <memory>

namespace DX8 {
class CSprite;
}

namespace View {

class CSlider : public CControl {
public:
    class CListener {
    public:
        virtual ~CListener() = default;
        virtual void OnSliderChanged(int code) = 0;
    };

    static constexpr const char* KnobPicture = "Bitmap/View/Control_Slider_Off.bmp";

    // Takes the knob sprite.
    CSlider(CDGWindow* owner, int x, int y, int trackWidth, DX8::CSprite* knob, int code);
    ~CSlider() override;

    void OnMouseDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void Draw(DX8::CDirect3DDevice* device) override;

    void SetListener(CListener* listener, int code);
    double GetValue() const { return value_; }
    // Places the knob without telling the listener.
    void SetValue(double value);
    int GetKnobLeft() const;

private:
    int KnobWidth() const;
    void MoveKnobTo(int x);

    std::unique_ptr<DX8::CSprite> knob_;
    int trackWidth_;
    double value_ = 0.0;
    int grabOffset_ = 0;
    CListener* listener_ = nullptr;
};

} // namespace View
