#pragma once
// Text drawn from a texture of the printable ASCII glyphs of one face, in
// batches of quads from a dynamic vertex buffer, between two state blocks.
#include "Platform/D3D8/D3D8.h"

#include "DX8/GlyphSheet.h"

#include <array>
#include <cstdint>
#include <string>

class CTextureFont {
public:
    // flags: DX8::FONT_BOLD, DX8::FONT_ITALIC.
    CTextureFont(const char* faceName, int heightInPoints, std::uint32_t flags);
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // The glyph texture; lives until DeleteDeviceObjects.
    HRESULT InitDeviceObjects(IDirect3DDevice8* device);
    // The vertex buffer and the state blocks; released around a device reset.
    HRESULT RestoreDeviceObjects();
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects();
    void DeleteAll();

    // colour: ARGB. flags: DX8::FONT_FILTERED smooths the glyphs. A line feed starts
    // a new line; other characters outside the printable ASCII range are skipped.
    HRESULT DrawText(float x, float y, D3DCOLOR colour, const char* text, std::uint32_t flags = 0);

private:
    void RecordStates();

    std::string faceName_;
    int height_;
    std::uint32_t flags_;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
    IDirect3DVertexBuffer8* vertices_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    float textScale_ = 1.0f;
    std::array<std::array<float, 4>, DX8::kGlyphCount> coords_{};
    std::uint32_t savedState_ = 0;
    std::uint32_t drawingState_ = 0;
};
