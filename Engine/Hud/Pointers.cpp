/*
 * Maps a progress figure to a pointer x between BaseX and BaseX + Travel, truncated to whole
 * pixels. The sprite is made only when there is a device, so without one a pointer only tracks its
 * x.
 */
#include "Engine/Hud/Pointers.h"

#include "DX8/Direct3DDevice.h"

#include <algorithm>

namespace Engine {

CPointer::CPointer(DX8::CDirect3DDevice* device, float y) : y_(y)
{
    if (device) {
        sprite_.reset(device->CreateSpriteFromFile("Bitmap/Engine/DistancePointer.bmp", 0));
        sprite_->SetAlpha(0.99f);
    }
}

void CPointer::Draw()
{
    if (sprite_)
        sprite_->Draw(static_cast<float>(x_), y_);
}

void CDistanceIndicator::SetTotal(double total)
{
    total_ = total;
    Recompute();
}

void CDistanceIndicator::SetPosition(double position)
{
    position = std::min(position, total_);
    if (position == position_)
        return;
    position_ = position;
    Recompute();
}

// For example, position 250 of a total of 1000 gives x = 429 + 25 = 454.
void CDistanceIndicator::Recompute()
{
    // A course without length (or a damaged negative one) keeps the pointer at the start.
    SetX(total_ <= 0.0 ? BaseX : BaseX + static_cast<int>(Travel * position_ / total_));
}

void CTimeLimit::SetRemaining(double remaining)
{
    // The pointer shows the used share of the limit: with a limit of 60 and 45 left, x = 429 + 15
    // * 100 / 60 = 454. A zero limit keeps it at the start.
    SetX(limit_ == 0.0 ? BaseX : BaseX + static_cast<int>((limit_ - remaining) * Travel / limit_));
}

} // namespace Engine
