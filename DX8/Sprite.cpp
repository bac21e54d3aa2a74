/*
 * Draws a screen-space picture as one pre-transformed quad for each texture tile. One constructor
 * makes a single untextured quad; the other cuts a BMP into tiles through CutIntoTiles and makes a
 * texture for each one. Each tile adds four base vertices. Colour and alpha are written into the
 * base vertices whenever they change, and Draw copies the base vertices offset by the draw
 * position. Draw also sets stage-0 overrides and, when alpha is below one, alpha blending, and
 * restores them after the tiles are drawn. The device's factories wrap construction and report
 * results thrown as a long to the error handler.
 */
#include "DX8/Sprite.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/SpriteTiles.h"
#include "DX8/Texture.h"
#include "Platform/D3DX/D3DXTexture.h"

namespace DX8 {

const D3DMATERIAL8& GetDefaultMaterial()
{
    // The material is built once, on first use, and shared by every sprite.
    static const D3DMATERIAL8 material = [] {
        D3DMATERIAL8 m{};
        m.Diffuse = {1, 1, 1, 1};
        m.Ambient = {1, 1, 1, 1};
        return m;
    }();
    return material;
}

CSprite::CSprite(CDirect3DDevice* device, int width, int height)
    : device_(device), width_(width), height_(height), material_(GetDefaultMaterial()),
      overrides_{{D3DTSS_MAGFILTER, D3DTEXF_POINT, 0}, {D3DTSS_MINFILTER, D3DTEXF_POINT, 0}}
{
    // The texture coordinates of 1, 1 span the whole of any texture later set on this quad.
    AddTile(nullptr, 0, 0, static_cast<float>(width), static_cast<float>(height), 1, 1);
    UpdateVertexColours();
}

CSprite::CSprite(CDirect3DDevice* device, const void* image, std::size_t size, D3DCOLOR colourKey)
    : device_(device), material_(GetDefaultMaterial()),
      overrides_{{D3DTSS_MAGFILTER, D3DTEXF_POINT, 0}, {D3DTSS_MINFILTER, D3DTEXF_POINT, 0}}
{
    const D3DCAPS8& caps = device->GetCaps();
    // The device's maximum texture size bounds the tile size.
    std::optional<SpriteTiling> tiling = CutIntoTiles(image, size, static_cast<int>(caps.MaxTextureWidth),
                                                      static_cast<int>(caps.MaxTextureHeight), colourKey);
    if (!tiling)
        throw static_cast<long>(D3DXERR_INVALIDDATA);
    width_ = tiling->width;
    height_ = tiling->height;
    try {
        for (const SpriteTile& tile : tiling->tiles) {
            CTexture* texture = device->CreateTextureFromDIB(
                tile.image.data(), static_cast<std::uint32_t>(tile.image.size()), D3DX_FILTER_NONE, colourKey);
            float side = static_cast<float>(tile.side);
            // The coordinates cover only the filled part of the square tile. For example, a tile
            // covering 300 of 512 texels gets u = 300/512, about 0.586.
            AddTile(texture, static_cast<float>(tile.x0), static_cast<float>(tile.y0), static_cast<float>(tile.x1),
                    static_cast<float>(tile.y1), static_cast<float>(tile.x1 - tile.x0) / side,
                    static_cast<float>(tile.y1 - tile.y0) / side);
        }
    } catch (...) {
        // A handler that throws on a tile's failure leaves the tiles made so far to us.
        for (CTexture* texture : tiles_)
            delete texture;
        // The tiles are freed first, because the destructor does not run for a constructor that
        // throws.
        throw;
    }
    UpdateVertexColours();
}

CSprite::~CSprite()
{
    // The sprite owns its tile textures; a null entry is an untextured tile.
    for (CTexture* texture : tiles_)
        delete texture;
}

void CSprite::AddTile(CTexture* texture, float x0, float y0, float x1, float y1, float u, float v)
{
    tiles_.push_back(texture);
    // Fan order: top-left, top-right, bottom-right, bottom-left.
    baseVertices_.push_back({x0, y0, 0, 1, 0, 0, 0});
    baseVertices_.push_back({x1, y0, 0, 1, 0, u, 0});
    baseVertices_.push_back({x1, y1, 0, 1, 0, u, v});
    baseVertices_.push_back({x0, y1, 0, 1, 0, 0, v});
    // Keeps the drawn copy the same size, so Draw can write into it by index.
    drawnVertices_.resize(baseVertices_.size());
}

void CSprite::UpdateVertexColours()
{
    // Scales alpha from 0–1 to a byte in the top eight bits and keeps the colour's low 24 bits.
    // For example, alpha 0.5 with colour 0xFF8000 gives 0x7FFF8000.
    D3DCOLOR diffuse = static_cast<D3DCOLOR>(static_cast<std::uint32_t>(alpha_ * 255.0f) << 24) | (colour_ & 0xFFFFFF);
    for (D3DTLVERTEX& vertex : baseVertices_)
        vertex.diffuse = diffuse;
}

void CSprite::SetAlpha(float alpha)
{
    alpha_ = alpha;
    UpdateVertexColours();
}

void CSprite::SetColor(D3DCOLOR colour)
{
    colour_ = colour;
    UpdateVertexColours();
}

void CSprite::SetTextureRect(float left, float top, float right, float bottom)
{
    // Only the first tile's four vertices change.
    baseVertices_[0].u = left;
    baseVertices_[0].v = top;
    baseVertices_[1].u = right;
    baseVertices_[1].v = top;
    baseVertices_[2].u = right;
    baseVertices_[2].v = bottom;
    baseVertices_[3].u = left;
    baseVertices_[3].v = bottom;
}

void CSprite::SetSize(float width, float height)
{
    // Sets the first tile's quad to width x height from the origin; Draw adds the position.
    baseVertices_[0].x = 0;
    baseVertices_[0].y = 0;
    baseVertices_[1].x = width;
    baseVertices_[1].y = 0;
    baseVertices_[2].x = width;
    baseVertices_[2].y = height;
    baseVertices_[3].x = 0;
    baseVertices_[3].y = height;
}

void CSprite::SetTextureStageState(D3DTEXTURESTAGESTATETYPE state, std::uint32_t value)
{
    // An existing override of the same state is updated instead of added twice; saved is filled in
    // when drawing.
    for (StageOverride& o : overrides_)
        if (o.state == state) {
            o.value = value;
            return;
        }
    overrides_.push_back({state, value, 0});
}

void CSprite::Draw(float x, float y)
{
    IDirect3DDevice8* device = device_->GetD3DDevice();
    for (std::size_t i = 0; i < baseVertices_.size(); ++i) {
        drawnVertices_[i] = baseVertices_[i];
        drawnVertices_[i].x += x;
        drawnVertices_[i].y += y;
    }
    // Blending is switched on only when alpha is not exactly 1. The colour's own alpha bits are
    // not looked at.
    bool blended = alpha_ != 1.0f;
    if (blended) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    for (StageOverride& o : overrides_) {
        // The current value is read first, so the override can be undone after drawing.
        device->GetTextureStageState(0, o.state, &o.saved);
        device->SetTextureStageState(0, o.state, o.value);
    }
    // The vertex format is set through SetVertexShader, the Direct3D 8 way to use a fixed-function
    // format.
    device->SetVertexShader(D3DTLVERTEX::FVF);
    for (std::size_t tile = 0; tile < tiles_.size(); ++tile) {
        device->SetMaterial(&material_);
        device->SetTexture(0, tiles_[tile] ? tiles_[tile]->GetTexture() : nullptr);
        // Each tile uses its four vertices, drawn as a fan of two triangles.
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, &drawnVertices_[tile * 4], sizeof(D3DTLVERTEX));
    }
    for (const StageOverride& o : overrides_)
        device->SetTextureStageState(0, o.state, o.saved);
    if (blended)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

// Building an untextured sprite throws no result, so there is no handler.
CSprite* CDirect3DDevice::CreateSprite(int width, int height) { return new CSprite(this, width, height); }

CSprite* CDirect3DDevice::CreateSpriteFromDIB(const void* image, std::uint32_t size, D3DCOLOR colorKey)
{
    try {
        return new CSprite(this, image, size, colorKey);
    } catch (long code) {
        m_handler->OnError(static_cast<HRESULT>(code), "create sprite from DIB");
        return nullptr;
    }
}

CSprite* CDirect3DDevice::CreateSpriteFromFile(const char* fileName, D3DCOLOR colorKey)
{
    // The loaded file stays alive while the constructor reads its bytes.
    CFileData file = LoadImageFile(fileName);
    try {
        return new CSprite(this, file.GetData(), file.GetSize(), colorKey);
    } catch (long code) {
        m_handler->OnError(static_cast<HRESULT>(code), fileName);
        return nullptr;
    }
}

} // namespace DX8
