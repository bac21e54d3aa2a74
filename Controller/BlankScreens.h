#pragma once
// The screens the flow runs on until the real ones are plugged in: the start menu
// starts at once with the enumerated display, every other screen stays black and
// waits, and no world can be made.
#include "Controller/Screens.h"

#include <memory>

namespace Controller {

std::unique_ptr<CScreenFactory> CreateBlankScreens();

} // namespace Controller
