/*
 * Begin clears the controller's second flag and starts the fade out, and Update finishes the
 * sequence once that fade ends while the world keeps updating.
 */
#include "Engine/Sequences/FadeOutDirections.h"

namespace Engine {

void CFadeOutDirection::Begin()
{
    controller_->SetFlag2(false);
    controller_->StartFadeOut();
}

void CFadeOutDirection::Update()
{
    if (controller_->IsFadeFinished() && !IsDone())
        MarkDone(nullptr);
    controller_->Update();
}

} // namespace Engine
