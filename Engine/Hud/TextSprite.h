#pragma once
// A line of text rendered once into a sprite, for the sequences' on-screen messages.
#include "DX8/Sprite.h"
#include "LibTavirno/SharedPtr.h"

#include <cstdint>

namespace DX8 {
class CDirect3DDevice;
}

namespace Engine {

class CTextSprite {
public:
    // text: code page 932; colour: 0x00BBGGRR as the window system gives it; size: points.
    // A font or bitmap that cannot be made throws CResourceException by pointer.
    CTextSprite(DX8::CDirect3DDevice* device, const char* text, std::uint32_t colour, int size);

    void GetSize(int& width, int& height) const;
    void SetAlpha(float alpha);
    void Draw(float x, float y);

private:
    CSharedPtr<DX8::CSprite> sprite_;
};

} // namespace Engine
