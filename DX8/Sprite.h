#pragma once
// A screen-space picture: pre-transformed quads over square power-of-two texture
// tiles, drawn with vertex alpha and colour.
#include "DX8/Vertex.h"
#include "Platform/D3D8/D3D8.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DX8 {

class CDirect3DDevice;
class CTexture;

// Diffuse and ambient white, no specular or emission.
const D3DMATERIAL8& GetDefaultMaterial();

class CSprite {
public:
    // One untextured quad of width x height.
    CSprite(CDirect3DDevice* device, int width, int height);
    // Tiles cut from a BMP image; a tile whose texture cannot be made draws untextured.
    // An image that cannot be read throws D3DXERR_INVALIDDATA as a long.
    CSprite(CDirect3DDevice* device, const void* image, std::size_t size, D3DCOLOR colourKey);
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void SetAlpha(float alpha);
    void SetColor(D3DCOLOR colour);
    // Texture coordinates and size of the first tile.
    void SetTextureRect(float left, float top, float right, float bottom);
    void SetSize(float width, float height);
    // Stage-0 state set while drawing and restored afterwards.
    void SetTextureStageState(D3DTEXTURESTAGESTATETYPE state, std::uint32_t value);
    void Draw(float x, float y);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetTileCount() const { return static_cast<int>(tiles_.size()); }
    CTexture* GetTileTexture(int tile) const { return tiles_[static_cast<std::size_t>(tile)]; }
    const D3DTLVERTEX* GetBaseVertices() const { return baseVertices_.data(); }

private:
    struct StageOverride {
        D3DTEXTURESTAGESTATETYPE state;
        std::uint32_t value;
        std::uint32_t saved;
    };

    void AddTile(CTexture* texture, float x0, float y0, float x1, float y1, float u, float v);
    void UpdateVertexColours();

    CDirect3DDevice* device_;
    int width_ = 0;
    int height_ = 0;
    D3DMATERIAL8 material_;
    std::vector<CTexture*> tiles_;
    std::vector<D3DTLVERTEX> baseVertices_;
    std::vector<D3DTLVERTEX> drawnVertices_;
    float alpha_ = 1.0f;
    D3DCOLOR colour_ = 0xFFFFFFFF;
    std::vector<StageOverride> overrides_;
};

} // namespace DX8
