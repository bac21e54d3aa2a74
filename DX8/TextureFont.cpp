/*
 * Draws text from one texture holding the printable ASCII glyphs of a face, painted by
 * PaintGlyphSheet. InitDeviceObjects must come first, since it sets device_ and makes the managed
 * glyph texture and the glyph coordinates. RestoreDeviceObjects then adds the default-pool vertex
 * buffer and two state blocks, which InvalidateDeviceObjects drops before a reset. DrawText saves
 * the device's states, applies the font's own and fills the buffer with two triangles per glyph in
 * batches. It then restores the saved states.
 */
#include "DX8/TextureFont.h"

#include <cstring>

namespace {

// This matches the format code of D3DTLVERTEX and its 28-byte size.
constexpr std::uint32_t kVertexFormat = 0x144; // position with rhw, diffuse, one texture coordinate pair
constexpr std::uint32_t kVertexStride = 28;
constexpr std::uint32_t kBufferVertices = 300;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == kVertexStride);

} // namespace

// The face name is cut to 79 characters, and a null name becomes empty.
CTextureFont::CTextureFont(const char* faceName, int heightInPoints, std::uint32_t flags)
    : faceName_(std::string(faceName ? faceName : "").substr(0, 79)), height_(heightInPoints), flags_(flags)
{
}

CTextureFont::~CTextureFont() { DeleteAll(); }

HRESULT CTextureFont::InitDeviceObjects(IDirect3DDevice8* device)
{
    device_ = device;
    // Larger fonts get a larger sheet: height 50 gives 1024, height 30 gives 512 and height 12
    // gives 256.
    textureWidth_ = textureHeight_ = height_ > 40 ? 1024 : height_ > 20 ? 512 : 256;
    textScale_ = 1.0f;
    D3DCAPS8 caps{};
    device_->GetDeviceCaps(&caps);
    // When the device cannot hold that size, the sheet shrinks to the device's limit and
    // textScale_ records by how much. A 1024 sheet on a device limited to 512 gives 0.5, and the
    // glyphs are painted at that scale.
    if (caps.MaxTextureWidth < static_cast<std::uint32_t>(textureWidth_)) {
        textScale_ = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(textureWidth_);
        textureWidth_ = textureHeight_ = static_cast<int>(caps.MaxTextureWidth);
    }
    HRESULT result = device_->CreateTexture(static_cast<std::uint32_t>(textureWidth_), static_cast<std::uint32_t>(textureHeight_),
                                            1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture_);
    if (Com::Failed(result))
        return result;
    std::optional<DX8::GlyphSheet> sheet =
        DX8::PaintGlyphSheet(faceName_.c_str(), height_, flags_, textureWidth_, textScale_);
    if (!sheet)
        return Com::E_FAIL;
    coords_ = sheet->coords;
    D3DLOCKED_RECT locked{};
    result = texture_->LockRect(0, &locked, nullptr, 0);
    if (Com::Failed(result))
        return result;
    // The sheet holds textureWidth_ 16-bit texels a row, while the locked rows are Pitch bytes
    // apart, so each row is copied on its own.
    for (int y = 0; y < textureHeight_; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                    sheet->texels.data() + static_cast<std::size_t>(y) * textureWidth_,
                    static_cast<std::size_t>(textureWidth_) * sizeof(std::uint16_t));
    texture_->UnlockRect(0);
    return Com::S_OK;
}

HRESULT CTextureFont::RestoreDeviceObjects()
{
    if (!device_)
        return Com::E_FAIL;
    HRESULT result = device_->CreateVertexBuffer(kBufferVertices * kVertexStride, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                 0, D3DPOOL_DEFAULT, &vertices_);
    if (Com::Failed(result))
        return result;
    // Both blocks record the same states. savedState_ is captured from the device just before
    // drawing, so it saves exactly the states that drawingState_ is about to change.
    for (std::uint32_t* block : {&savedState_, &drawingState_}) {
        device_->BeginStateBlock();
        RecordStates();
        device_->EndStateBlock(block);
    }
    return Com::S_OK;
}

void CTextureFont::RecordStates()
{
    device_->SetTexture(0, texture_);
    // Blending by source alpha and an alpha test of 8 or more drop the clear parts of the sheet.
    // Depth, stencil and fog are off, so the scene's depth does not hide the glyphs.
    const std::pair<D3DRENDERSTATETYPE, std::uint32_t> renderStates[] = {
        {D3DRS_ALPHABLENDENABLE, 1},   {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHATESTENABLE, 1},    {D3DRS_ALPHAREF, 8},                 {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
        {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_ZENABLE, 0},
        {D3DRS_STENCILENABLE, 0},      {D3DRS_CLIPPING, 1},                 {D3DRS_EDGEANTIALIAS, 0},
        {D3DRS_CLIPPLANEENABLE, 0},    {D3DRS_VERTEXBLEND, 0},              {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
        {D3DRS_FOGENABLE, 0},
    };
    for (const auto& [state, value] : renderStates)
        device_->SetRenderState(state, value);
    const std::pair<D3DTEXTURESTAGESTATETYPE, std::uint32_t> stageStates[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},     {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},     {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_MINFILTER, D3DTEXF_POINT},     {D3DTSS_MAGFILTER, D3DTEXF_POINT}, {D3DTSS_MIPFILTER, D3DTEXF_NONE},
        {D3DTSS_TEXCOORDINDEX, 0},             {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    };
    for (const auto& [state, value] : stageStates)
        device_->SetTextureStageState(0, state, value);
    // Stage 1 is disabled so that only the texture, modulated by the vertex colour, reaches the
    // screen.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

HRESULT CTextureFont::InvalidateDeviceObjects()
{
    if (vertices_)
        vertices_->Release();
    vertices_ = nullptr;
    // The handles are zeroed, so a second call deletes nothing.
    for (std::uint32_t* block : {&savedState_, &drawingState_}) {
        if (device_ && *block)
            device_->DeleteStateBlock(*block);
        *block = 0;
    }
    return Com::S_OK;
}

HRESULT CTextureFont::DeleteDeviceObjects()
{
    if (texture_)
        texture_->Release();
    texture_ = nullptr;
    device_ = nullptr;
    return Com::S_OK;
}

void CTextureFont::DeleteAll()
{
    // The order matters: InvalidateDeviceObjects deletes the state blocks only while device_ is
    // set, and DeleteDeviceObjects clears device_.
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

HRESULT CTextureFont::DrawText(float x, float y, D3DCOLOR colour, const char* text, std::uint32_t flags)
{
    if (!device_ || !vertices_ || !text)
        return Com::E_FAIL;
    // Capturing refreshes savedState_ with the device's current values. The final ApplyStateBlock
    // puts them back, including the filters that FONT_FILTERED changes.
    device_->CaptureStateBlock(savedState_);
    device_->ApplyStateBlock(drawingState_);
    device_->SetVertexShader(kVertexFormat);
    device_->SetStreamSource(0, vertices_, kVertexStride);
    if (flags & DX8::FONT_FILTERED) {
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    const float startX = x;
    const float width = static_cast<float>(textureWidth_);
    const float height = static_cast<float>(textureHeight_);
    std::uint8_t* locked = nullptr;
    // D3DLOCK_DISCARD hands out fresh memory, so a buffer still in use by an earlier draw is not
    // written over.
    vertices_->Lock(0, 0, &locked, D3DLOCK_DISCARD);
    auto* vertex = reinterpret_cast<ScreenVertex*>(locked);
    std::uint32_t triangles = 0;
    for (const char* p = text; *p; ++p) {
        int c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = startX;
            // The line height is the first glyph's height in texture space, times the texture
            // height.
            y += (coords_[0][3] - coords_[0][1]) * height;
            continue;
        }
        // Only the printable ASCII characters have glyphs.
        if (c < DX8::kFirstGlyph || c > DX8::kLastGlyph)
            continue;
        const std::array<float, 4>& t = coords_[static_cast<std::size_t>(c - DX8::kFirstGlyph)];
        // Dividing by textScale_ keeps a reduced sheet's glyphs at full screen size. A glyph 0.01
        // wide on a 512 sheet scaled 0.5 is 10.24 pixels wide, as it would be on the full 1024
        // sheet.
        float w = (t[2] - t[0]) * width / textScale_;
        float h = (t[3] - t[1]) * height / textScale_;
        // The half-pixel shift lines texel centres up with pixel centres. The two triangles share
        // the top-left and bottom-right corners.
        const ScreenVertex quad[6] = {
            {x - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, t[0], t[3]},
            {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, t[0], t[1]},
            {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, t[2], t[3]},
            {x + w - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, t[2], t[1]},
            {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, t[2], t[3]},
            {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, t[0], t[1]},
        };
        std::memcpy(vertex, quad, sizeof quad);
        vertex += 6;
        triangles += 2;
        x += w;
        // The buffer holds fifty characters: draw them and start a fresh one.
        if (triangles * 3 > kBufferVertices - 6) {
            vertices_->Unlock();
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
            vertices_->Lock(0, 0, &locked, D3DLOCK_DISCARD);
            vertex = reinterpret_cast<ScreenVertex*>(locked);
            triangles = 0;
        }
    }
    vertices_->Unlock();
    // If the text has no glyphs, or its glyph count is a multiple of fifty, no triangles are left
    // and nothing more is drawn.
    if (triangles > 0)
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    device_->ApplyStateBlock(savedState_);
    return Com::S_OK;
}
