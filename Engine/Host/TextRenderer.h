#pragma once
// The main window's text drawing, lent to the game world for its on-screen messages.
#include <cstdint>

namespace Controller {

class CTextRenderer {
public:
    virtual ~CTextRenderer() = default;
    // colour: ARGB.
    virtual void DrawText(int x, int y, std::uint32_t colour, const char* text) = 0;
};

} // namespace Controller
