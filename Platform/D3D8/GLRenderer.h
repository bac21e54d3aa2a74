#pragma once
// Draws the device's work with OpenGL's fixed-function pipeline (compatibility profile)
// into a back buffer of its own (a framebuffer object), shown in the window at present time.
// GL state is changed only where it differs from what was last applied.
#include "Platform/D3D8/DeviceState.h"
#include "Platform/D3D8/Resources.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Cursor;

namespace D3D8 {

// What one adapter's OpenGL offers, probed once.
struct GLAdapterInfo {
    std::string renderer;
    std::uint32_t maxTextureSize = 0;
    std::uint32_t textureUnits = 0;
};
// Opens a hidden window with a context to read the renderer's name and limits; false when no context can be had.
bool ProbeOpenGL(GLAdapterInfo* info);

class CGLRenderer {
public:
    // Null when the window takes no OpenGL context.
    static std::unique_ptr<CGLRenderer> Create(const D3DPRESENT_PARAMETERS& parameters);
    ~CGLRenderer();
    CGLRenderer(const CGLRenderer&) = delete;
    CGLRenderer& operator=(const CGLRenderer&) = delete;

    // New back-buffer size and window mode.
    bool Reset(const D3DPRESENT_PARAMETERS& parameters);

    void CreateTexture(CTexture& texture);
    void UploadTexture(CTexture& texture, std::uint32_t level);
    void DeleteTexture(CTexture& texture);
    void CreateBuffer(CBufferData& buffer, bool indices);
    void UploadBuffer(CBufferData& buffer, bool indices);
    void DeleteBuffer(CBufferData& buffer);

    void Clear(const DeviceState& state, std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color,
               float z, std::uint32_t stencil);
    void DrawPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t count);
    void DrawIndexedPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t startIndex,
                              std::uint32_t count);
    void DrawPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t count, const void* vertices,
                         std::uint32_t stride);
    void Present();
    std::vector<std::uint32_t> ReadBackBuffer();

    void SetCursor(std::uint32_t hotSpotX, std::uint32_t hotSpotY, const std::vector<std::uint8_t>& argb,
                   std::uint32_t width, std::uint32_t height);
    void ShowCursor(bool show);

private:
    struct Applied;

    CGLRenderer(SDL_Window* window, void* context);
    bool MakeBackBuffer(std::uint32_t width, std::uint32_t height);
    void ApplyWindowMode(bool windowed);
    void MakeCurrent();
    bool Prepare(const DeviceState& state, const std::uint8_t* vertices, std::uint32_t stride, bool fromBuffer);
    void ApplyRasterState(const DeviceState& state);
    void ApplyTransforms(const DeviceState& state, bool pretransformed);
    void ApplyLighting(const DeviceState& state, bool lit, bool colorVertex);
    void ApplyStages(const DeviceState& state, const std::uint8_t* vertices, std::uint32_t stride,
                     std::uint32_t texCoordOffset, std::uint32_t texCoordSets, bool samePointers);
    void ApplySampler(CTexture& texture, const std::uint32_t* stage);
    void RestoreMasks();

    SDL_Window* window_;
    void* context_;
    SDL_Cursor* cursor_ = nullptr;
    // Full screen: the window's place and size before, to go back to exactly.
    bool fullScreen_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    unsigned framebuffer_ = 0;
    unsigned colorBuffer_ = 0;
    unsigned depthBuffer_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t textureUnits_ = 1;
    std::unique_ptr<Applied> applied_;
};

} // namespace D3D8
