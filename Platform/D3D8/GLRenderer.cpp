/*
 * Turns the device's shadow state into fixed-function OpenGL calls. Drawing goes into an offscreen
 * framebuffer the size of the back buffer, and Present blits that framebuffer, scaled, to the
 * window. Every draw runs Prepare, which applies raster state, transforms, lighting, vertex
 * pointers and texture stages in that order before the GL draw call. Applied caches what was last
 * given to GL so that unchanged state is skipped. Any GL change made outside those apply steps, in
 * Clear, Present, texture uploads or buffer binds, must update or forget the matching cache
 * fields, and Reset replaces the whole cache. The define above the includes makes glext.h declare
 * the extension functions directly.
 */
#define GL_GLEXT_PROTOTYPES
#include "Platform/D3D8/GLRenderer.h"

#include "Platform/Win32/ClientArea.h"
#include "Platform/Win32/User.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace D3D8 {

namespace {

// Sentinel for a cache entry whose GL value is not known yet.
constexpr std::uint32_t Unknown = 0xFFFFFFFFu;
// At most four texture units are handled; Applied sizes its per-unit arrays by this.
constexpr int MaxStages = 4;
// At most eight lights are placed, the same count the adapter reports as MaxActiveLights.
constexpr int MaxLights = 8;

// Keeps a cached value and tells whether it changed.
template <class T>
bool Changed(T& cached, const T& value)
{
    // Stores the new value and reports whether it differed. Callers join several of these with |
    // rather than ||, so every cache is updated even after an earlier one reported a change.
    if (cached == value)
        return false;
    cached = value;
    return true;
}

GLenum CompareFunction(std::uint32_t func)
{
    // Indexed by the D3DCMP value. D3DCMP_NEVER is 1, so slot 0 is padding. For example,
    // D3DCMP_LESSEQUAL (4) gives GL_LEQUAL, and any value of 9 or more gives GL_ALWAYS.
    static const GLenum table[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_ALWAYS;
}

GLenum BlendFactor(std::uint32_t blend)
{
    // Any factor without a GL counterpart here falls back to GL_ONE.
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum StencilOperation(std::uint32_t op)
{
    // D3DSTENCILOP_KEEP is 1, so slot 0 is padding. The saturating INCRSAT and DECRSAT (4 and 5)
    // map to GL's clamping GL_INCR and GL_DECR, and the wrapping INCR and DECR (7 and 8) map to
    // the _WRAP forms.
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? table[op] : GL_KEEP;
}

// Turns a primitive count into a vertex or index count. Two triangles need 6 vertices as a list
// but only 4 as a strip or fan.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type, std::uint32_t count, GLsizei* vertices)
{
    switch (type) {
    case D3DPT_POINTLIST: *vertices = static_cast<GLsizei>(count); return GL_POINTS;
    case D3DPT_LINELIST: *vertices = static_cast<GLsizei>(count * 2); return GL_LINES;
    case D3DPT_LINESTRIP: *vertices = static_cast<GLsizei>(count + 1); return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: *vertices = static_cast<GLsizei>(count * 3); return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: *vertices = static_cast<GLsizei>(count + 2); return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: *vertices = static_cast<GLsizei>(count + 2); return GL_TRIANGLE_FAN;
    }
    *vertices = 0;
    return GL_POINTS;
}

struct TextureFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

TextureFormat GLFormat(D3DFORMAT format)
{
    // An unlisted format yields all zeros. R5G6B5 uses the plain 5_6_5 type because red already
    // sits in the high bits; the BGRA forms reverse the packed order of the other formats.
    switch (format) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    // The X byte is often 0: an internal format without alpha makes it read as opaque.
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_X4R4G4B4: return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_R5G6B5: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    case D3DFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    default: return {0, 0, 0};
    }
}

// Direct3D's clip-space depth runs 0..w, OpenGL's -w..w: z' = 2z - w after the projection.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float* out)
{
    // Row-major product a times b, written out in the same row order. Because Direct3D multiplies
    // row vectors, GL reading these 16 floats as column-major gets the transpose, which does the
    // same work for column vectors.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
}

void SetColor(GLenum light, GLenum name, const D3DCOLORVALUE& c)
{
    // glLightfv needs a float[4], so the four colour members are copied out in RGBA order.
    const float v[4] = {c.r, c.g, c.b, c.a};
    glLightfv(light, name, v);
}

void SetMaterialColor(GLenum name, const D3DCOLORVALUE& c)
{
    const float v[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, name, v);
}

void ColorFloats(D3DCOLOR color, float* out)
{
    // Splits an 0xAARRGGBB colour into RGBA floats; 0x80FF0000 gives 1, 0, 0, 0.502.
    out[0] = ((color >> 16) & 0xFF) / 255.0f;
    out[1] = ((color >> 8) & 0xFF) / 255.0f;
    out[2] = (color & 0xFF) / 255.0f;
    out[3] = ((color >> 24) & 0xFF) / 255.0f;
}

GLenum CombineSource(std::uint32_t arg)
{
    // Diffuse, specular and any other selector not listed fall back to the primary (vertex)
    // colour.
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_CURRENT: return GL_PREVIOUS;
    default: return GL_PRIMARY_COLOR;
    }
}

GLenum CombineOperand(std::uint32_t arg, bool alpha)
{
    // The alpha channel always reads source alpha. The colour channel reads alpha only with
    // ALPHAREPLICATE, and COMPLEMENT turns either into one minus that value.
    bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One channel (colour or alpha) of a stage as a GL combiner.
void SetCombiner(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2, bool alpha)
{
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    const GLenum src[3] = {static_cast<GLenum>(alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB),
                           static_cast<GLenum>(alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB),
                           static_cast<GLenum>(alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB)};
    const GLenum operand[3] = {static_cast<GLenum>(alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB),
                               static_cast<GLenum>(alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB),
                               static_cast<GLenum>(alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB)};
    // The defaults cover D3DTOP_MODULATE and any operation not listed: arg1 times arg2, scaled by
    // 1.
    GLenum mode = GL_MODULATE;
    float factor = 1.0f;
    std::uint32_t first = arg1, second = arg2;
    GLenum blendSource = 0;
    switch (op) {
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    // Selecting arg2 reuses REPLACE, which reads only source 0, by moving arg2 into the first
    // slot.
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; first = arg2; break;
    case D3DTOP_MODULATE2X: factor = 2.0f; break;
    case D3DTOP_MODULATE4X: factor = 4.0f; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; factor = 2.0f; break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    // GL_INTERPOLATE computes src0 times src2 plus src1 times (1 minus src2). With src2 set to the
    // alpha of the blend source, this matches Direct3D's arg1 times alpha plus arg2 times (1 minus
    // alpha).
    case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; blendSource = GL_PRIMARY_COLOR; break;
    case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; blendSource = GL_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; blendSource = GL_CONSTANT; break;
    case D3DTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; blendSource = GL_PREVIOUS; break;
    default: break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
    // The scale is written on every call, so a 2x or 4x left over from an earlier setting is reset
    // to 1.
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
    glTexEnvi(GL_TEXTURE_ENV, src[0], static_cast<GLint>(CombineSource(first)));
    glTexEnvi(GL_TEXTURE_ENV, operand[0], static_cast<GLint>(CombineOperand(first, alpha)));
    glTexEnvi(GL_TEXTURE_ENV, src[1], static_cast<GLint>(CombineSource(second)));
    glTexEnvi(GL_TEXTURE_ENV, operand[1], static_cast<GLint>(CombineOperand(second, alpha)));
    // Source 2 is given only for interpolation, the only mode here that reads it.
    if (blendSource) {
        glTexEnvi(GL_TEXTURE_ENV, src[2], static_cast<GLint>(blendSource));
        glTexEnvi(GL_TEXTURE_ENV, operand[2], GL_SRC_ALPHA);
    }
}

// The stage states a texture object keeps as its own parameters.
std::array<std::uint32_t, 5> SamplerKey(const std::uint32_t* stage)
{
    // The order mag, min, mip, U, V is what ApplySampler's wanted[0] to wanted[4] rely on. The W
    // address is not part of the key.
    return {stage[D3DTSS_MAGFILTER], stage[D3DTSS_MINFILTER], stage[D3DTSS_MIPFILTER], stage[D3DTSS_ADDRESSU],
            stage[D3DTSS_ADDRESSV]};
}

// Byte offsets within one vertex; Unknown marks a component the format lacks.
struct VertexLayout {
    bool pretransformed = false;
    std::uint32_t normal = Unknown;
    std::uint32_t diffuse = Unknown;
    std::uint32_t texCoords = 0;
    std::uint32_t texCoordSets = 0;
};

// Walks the components in their fixed FVF order. For example, XYZ, NORMAL, DIFFUSE and TEX1 give a
// normal at 12, diffuse at 24 and texture coordinates at 28, with one set.
VertexLayout Layout(std::uint32_t fvf)
{
    VertexLayout layout;
    std::uint32_t offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    // A pretransformed position is x, y, z, rhw (16 bytes), and only x, y, z are handed to GL.
    // Every other position type is taken as three floats.
    case D3DFVF_XYZRHW: layout.pretransformed = true; offset = 16; break;
    default: offset = 12; break;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    // Point size and specular take space but are not given to GL; they are only skipped over.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    layout.texCoords = offset;
    layout.texCoordSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    return layout;
}

} // namespace

// Everything last given to GL, so that a draw changes only what differs.
struct CGLRenderer::Applied {
    // Every field starts as Unknown or not known, so the first draw after construction or Reset
    // gives GL everything.
    std::uint32_t depthTest = Unknown, depthWrite = Unknown, depthFunc = Unknown;
    std::uint32_t blend = Unknown, srcBlend = Unknown, destBlend = Unknown;
    std::uint32_t alphaTest = Unknown, alphaFunc = Unknown, alphaRef = Unknown;
    std::uint32_t cull = Unknown, fill = Unknown, shade = Unknown, colorWrite = Unknown;
    std::uint32_t stencil = Unknown, stencilFunc = Unknown, stencilRef = Unknown, stencilMask = Unknown;
    std::uint32_t stencilOps = Unknown, stencilWrite = Unknown;
    std::uint32_t pretransformed = Unknown;
    D3DMATRIX world{}, view{}, projection{};
    // An X of Unknown makes the first comparison against a real viewport differ.
    D3DVIEWPORT8 viewport{Unknown, 0, 0, 0, 0, 0};
    std::uint32_t lighting = Unknown, colorMaterial = Unknown, specular = Unknown, ambient = Unknown;
    std::uint32_t localViewer = Unknown;
    D3DMATERIAL8 material{};
    // A separate flag, because the zeroed material could equal a real all-zero material.
    bool materialKnown = false;
    std::vector<std::pair<std::uint32_t, D3DLIGHT8>> lights;
    bool lightsKnown = false;
    // Per unit, whether GL_TEXTURE_2D is enabled.
    std::uint32_t unitEnabled[MaxStages] = {Unknown, Unknown, Unknown, Unknown};
    unsigned unitTexture[MaxStages] = {};
    // Per unit, the colour op and its two arguments, the alpha op and its two arguments, and the
    // texture factor.
    std::uint32_t unitCombine[MaxStages][7] = {};
    bool unitCombineKnown[MaxStages] = {};
    // -1 means no unit has been selected yet. Code that binds outside ApplyStages treats that as
    // unit 0, GL's default active unit.
    int activeUnit = -1;
    // Bit n set means unit n's texture coordinate array is enabled in GL.
    std::uint32_t texCoordArrays = 0;
    std::uint32_t texCoordSet[MaxStages] = {Unknown, Unknown, Unknown, Unknown};
    unsigned arrayBuffer = Unknown, elementBuffer = Unknown;
    // The vertex pointers last given, so a buffer draw with the same base, format, stride and
    // buffer can skip them.
    const std::uint8_t* pointerBase = nullptr;
    std::uint32_t pointerFormat = Unknown, pointerStride = Unknown, pointerBuffer = Unknown;
    std::uint32_t normalArray = Unknown, colorArray = Unknown;
};

bool ProbeOpenGL(GLAdapterInfo* info)
{
    // Takes its own video reference and drops it at the end, whatever the outcome.
    if (!Win32::InitVideoSubSystem())
        return false;
    bool ok = false;
    // A hidden 1 by 1 window exists only to get a context for the queries.
    if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            info->renderer = name ? name : "OpenGL";
            GLint size = 0, units = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
            info->maxTextureSize = static_cast<std::uint32_t>(size);
            // Clamped to 1 through 4, since Applied tracks no more units than that.
            info->textureUnits = static_cast<std::uint32_t>(std::clamp(units, 1, MaxStages));
            // The probe succeeds only when GL reports a positive maximum texture size.
            ok = size > 0;
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

std::unique_ptr<CGLRenderer> CGLRenderer::Create(const D3DPRESENT_PARAMETERS& parameters)
{
    // A device window is required; the window the adapter picked may still be null.
    if (!parameters.hDeviceWindow || !Win32::InitVideoSubSystem())
        return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(parameters.hDeviceWindow);
    // A failed context drops the video reference just taken. On success the renderer keeps that
    // reference and its destructor releases it.
    if (!context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<CGLRenderer> renderer(new CGLRenderer(parameters.hDeviceWindow, context));
    // On failure the unique_ptr destroys the renderer, whose destructor deletes the context and
    // releases the video reference.
    if (!renderer->Reset(parameters))
        return nullptr;
    return renderer;
}

CGLRenderer::CGLRenderer(SDL_Window* window, void* context)
    : window_(window), context_(context), applied_(std::make_unique<Applied>())
{
    // Queried again on the device's own context, which may differ from the probe's.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    textureUnits_ = static_cast<std::uint32_t>(std::clamp(units, 1, MaxStages));
    glDisable(GL_DITHER);
    glDisable(GL_NORMALIZE);
    // Texture rows are read tightly packed, so an R8G8B8 row 3 texels wide is 9 bytes with no
    // padding. Reads of 32-bit pixels keep the 4-byte packing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every draw supplies positions, so the vertex array stays enabled for the renderer's whole
    // life.
    glEnableClientState(GL_VERTEX_ARRAY);
}

CGLRenderer::~CGLRenderer()
{
    // Made current first so that the deletes below reach this context.
    MakeCurrent();
    if (cursor_) {
        // The default cursor is set before the one in use is freed.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
    }
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    // Restores the bordered window and its saved position and size if full screen is on.
    ApplyWindowMode(true);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void CGLRenderer::MakeCurrent()
{
    // Switches only when another context is current.
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(window_, context_);
}

bool CGLRenderer::Reset(const D3DPRESENT_PARAMETERS& parameters)
{
    MakeCurrent();
    // Full screen waits for vertical sync and windowed mode does not.
    ApplyWindowMode(parameters.Windowed != 0);
    SDL_GL_SetSwapInterval(parameters.Windowed ? 0 : 1);
    // Everything is given anew after a reset; the arrays the cache starts from must be off in GL too.
    for (std::uint32_t unit = 0; unit < textureUnits_; ++unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    *applied_ = Applied{};
    // Fails when the new framebuffer is incomplete.
    return MakeBackBuffer(parameters.BackBufferWidth, parameters.BackBufferHeight);
}

// Full screen is a borderless window over the whole display; Present scales the back
// buffer into it. The window system's own full-screen state is not used: without a window
// manager it changes SDL's idea of the size but not the window's, and the picture is cut.
void CGLRenderer::ApplyWindowMode(bool windowed)
{
    // Does nothing when the window is already in the requested mode.
    if (fullScreen_ == !windowed)
        return;
    if (!windowed) {
        SDL_Rect display{};
        // When the display bounds cannot be read, the window stays as it is and fullScreen_ is
        // left unchanged.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
            return;
        // The windowed geometry is saved here and restored on the way back.
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    fullScreen_ = !windowed;
}

bool CGLRenderer::MakeBackBuffer(std::uint32_t width, std::uint32_t height)
{
    // Same size and an existing framebuffer: the buffers and their contents are kept.
    if (width == width_ && height == height_ && framebuffer_)
        return true;
    // On the first call the names are 0, which GL ignores when deleting.
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    // The colour is always RGBA8 and the depth always 24-bit depth with 8-bit stencil, whatever
    // formats the parameters name.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // The framebuffer stays bound, so draws and clears land in it; Present rebinds it after
    // swapping.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void CGLRenderer::CreateTexture(CTexture& texture)
{
    MakeCurrent();
    TextureFormat format = GLFormat(texture.Format());
    glGenTextures(1, &texture.glName);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // A texture with fewer levels than the full chain must say so, or GL samples it as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.Levels().size()) - 1);
    for (std::size_t i = 0; i < texture.Levels().size(); ++i) {
        const CTexture::Level& level = texture.Levels()[i];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format.internal, static_cast<GLsizei>(level.width),
                     static_cast<GLsizei>(level.height), 0, format.format, format.type, level.bytes.data());
    }
    // Marking the sampler unknown makes ApplyStages set filters and wrapping the first time the
    // texture is used.
    std::fill(std::begin(texture.appliedSampler), std::end(texture.appliedSampler), Unknown);
    // glBindTexture above replaced the active unit's binding, so that unit's cached texture is
    // forgotten.
    applied_->unitTexture[std::max(applied_->activeUnit, 0)] = Unknown;
}

void CGLRenderer::UploadTexture(CTexture& texture, std::uint32_t index)
{
    MakeCurrent();
    TextureFormat format = GLFormat(texture.Format());
    const CTexture::Level& level = texture.Levels()[index];
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                    static_cast<GLsizei>(level.height), format.format, format.type, level.bytes.data());
    applied_->unitTexture[std::max(applied_->activeUnit, 0)] = Unknown;
}

void CGLRenderer::DeleteTexture(CTexture& texture)
{
    MakeCurrent();
    // Every unit holding this name forgets it, since GL may hand the name out again.
    for (unsigned& bound : applied_->unitTexture)
        if (bound == texture.glName)
            bound = Unknown;
    glDeleteTextures(1, &texture.glName);
    texture.glName = 0;
}

void CGLRenderer::CreateBuffer(CBufferData& buffer, bool indices)
{
    MakeCurrent();
    GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glGenBuffers(1, &buffer.glName);
    glBindBuffer(target, buffer.glName);
    (indices ? applied_->elementBuffer : applied_->arrayBuffer) = buffer.glName;
    // Storage of the full size but no data; UploadBuffer fills it later.
    glBufferData(target, static_cast<GLsizeiptr>(buffer.bytes.size()), nullptr,
                 (buffer.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

void CGLRenderer::UploadBuffer(CBufferData& buffer, bool indices)
{
    MakeCurrent();
    GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, buffer.glName);
    (indices ? applied_->elementBuffer : applied_->arrayBuffer) = buffer.glName;
    GLsizeiptr size = static_cast<GLsizeiptr>(buffer.bytes.size());
    GLenum usage = (buffer.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // A whole buffer (or a discarded one) gets new storage: the driver need not wait for draws
    // still reading the old contents, nor keep what it knew of them.
    if (buffer.discard || (buffer.lockOffset == 0 && buffer.lockSize == buffer.bytes.size())) {
        glBufferData(target, size, buffer.bytes.data(), usage);
        return;
    }
    glBufferSubData(target, buffer.lockOffset, buffer.lockSize, buffer.bytes.data() + buffer.lockOffset);
}

void CGLRenderer::DeleteBuffer(CBufferData& buffer)
{
    MakeCurrent();
    // GL may hand the name out again: arrays pointing into it must be given anew.
    if (applied_->pointerBuffer == buffer.glName)
        applied_->pointerBuffer = Unknown;
    if (applied_->arrayBuffer == buffer.glName)
        applied_->arrayBuffer = Unknown;
    if (applied_->elementBuffer == buffer.glName)
        applied_->elementBuffer = Unknown;
    glDeleteBuffers(1, &buffer.glName);
    buffer.glName = 0;
}

void CGLRenderer::Clear(const DeviceState& state, std::uint32_t count, const D3DRECT* rects, std::uint32_t flags,
                        D3DCOLOR color, float z, std::uint32_t stencil)
{
    MakeCurrent();
    // Clearing ignores the write masks of the render states.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    float c[4];
    ColorFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                      ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                      ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
    // The scissor limits each clear to its rectangle clipped to the viewport.
    glEnable(GL_SCISSOR_TEST);
    const D3DVIEWPORT8& v = state.viewport;
    auto clearRect = [&](long x1, long y1, long x2, long y2) {
        // A viewport at 0, 0, 640, 480 and a rectangle running to 700, 500 gives a clear up to
        // 640, 480; a rectangle left with no area is skipped.
        x1 = std::max<long>(x1, v.X);
        y1 = std::max<long>(y1, v.Y);
        x2 = std::min<long>(x2, v.X + v.Width);
        y2 = std::min<long>(y2, v.Y + v.Height);
        if (x2 <= x1 || y2 <= y1)
            return;
        // GL's y runs up: with height 480, rows 0 to 100 from the top become scissor y 380 with
        // height 100.
        glScissor(static_cast<GLint>(x1), static_cast<GLint>(height_ - y2), static_cast<GLsizei>(x2 - x1),
                  static_cast<GLsizei>(y2 - y1));
        glClear(mask);
    };
    // No rectangles means the whole viewport.
    if (count == 0 || !rects)
        clearRect(v.X, v.Y, v.X + v.Width, v.Y + v.Height);
    else
        for (std::uint32_t i = 0; i < count; ++i)
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    glDisable(GL_SCISSOR_TEST);
    RestoreMasks();
}

void CGLRenderer::RestoreMasks()
{
    Applied& a = *applied_;
    // Clear and Present set the masks directly, so the cache must not trust its old values.
    a.depthWrite = a.colorWrite = a.stencilWrite = Unknown;
}

void CGLRenderer::ApplyRasterState(const DeviceState& state)
{
    Applied& a = *applied_;
    const std::uint32_t* rs = state.renderStates;
    // Enable states are reduced to 0 or 1 before comparing, so any non-zero value counts the same.
    if (Changed(a.depthTest, rs[D3DRS_ZENABLE] != 0 ? 1u : 0u))
        a.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (Changed(a.depthWrite, rs[D3DRS_ZWRITEENABLE] != 0 ? 1u : 0u))
        glDepthMask(a.depthWrite ? GL_TRUE : GL_FALSE);
    if (Changed(a.depthFunc, rs[D3DRS_ZFUNC]))
        glDepthFunc(CompareFunction(a.depthFunc));
    if (Changed(a.blend, rs[D3DRS_ALPHABLENDENABLE] != 0 ? 1u : 0u))
        a.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    // Either factor changing gives both again, since glBlendFunc takes the pair.
    if (Changed(a.srcBlend, rs[D3DRS_SRCBLEND]) | Changed(a.destBlend, rs[D3DRS_DESTBLEND]))
        glBlendFunc(BlendFactor(a.srcBlend), BlendFactor(a.destBlend));
    if (Changed(a.alphaTest, rs[D3DRS_ALPHATESTENABLE] != 0 ? 1u : 0u))
        a.alphaTest ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
    if (Changed(a.alphaFunc, rs[D3DRS_ALPHAFUNC]) | Changed(a.alphaRef, rs[D3DRS_ALPHAREF]))
        glAlphaFunc(CompareFunction(a.alphaFunc), (a.alphaRef & 0xFF) / 255.0f);
    if (Changed(a.cull, rs[D3DRS_CULLMODE])) {
        // Culling is decided by the winding as seen on screen: front faces are the clockwise ones.
        glFrontFace(GL_CW);
        // D3DCULL_CW removes clockwise faces, which are GL's front faces here; D3DCULL_CCW removes
        // the back ones.
        if (a.cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(a.cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
        }
    }
    if (Changed(a.fill, rs[D3DRS_FILLMODE]))
        glPolygonMode(GL_FRONT_AND_BACK, a.fill == D3DFILL_POINT ? GL_POINT : a.fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    if (Changed(a.shade, rs[D3DRS_SHADEMODE]))
        glShadeModel(a.shade == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (Changed(a.colorWrite, rs[D3DRS_COLORWRITEENABLE]))
        glColorMask((a.colorWrite & 1) != 0, (a.colorWrite & 2) != 0, (a.colorWrite & 4) != 0, (a.colorWrite & 8) != 0);
    if (Changed(a.stencil, rs[D3DRS_STENCILENABLE] != 0 ? 1u : 0u))
        a.stencil ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
    if (Changed(a.stencilFunc, rs[D3DRS_STENCILFUNC]) | Changed(a.stencilRef, rs[D3DRS_STENCILREF]) |
        Changed(a.stencilMask, rs[D3DRS_STENCILMASK]))
        glStencilFunc(CompareFunction(a.stencilFunc), static_cast<GLint>(a.stencilRef), a.stencilMask);
    // The three operations are packed 8 bits apart into one key; the defaults of 1 each give
    // 0x010101.
    std::uint32_t ops = rs[D3DRS_STENCILFAIL] | rs[D3DRS_STENCILZFAIL] << 8 | rs[D3DRS_STENCILPASS] << 16;
    if (Changed(a.stencilOps, ops))
        glStencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                    StencilOperation(rs[D3DRS_STENCILPASS]));
    if (Changed(a.stencilWrite, rs[D3DRS_STENCILWRITEMASK]))
        glStencilMask(a.stencilWrite);
}

void CGLRenderer::ApplyTransforms(const DeviceState& state, bool pretransformed)
{
    Applied& a = *applied_;
    // Switching between pretransformed and transformed vertices forces both paths to give their
    // matrices again.
    bool modeChanged = Changed(a.pretransformed, pretransformed ? 1u : 0u);
    if (pretransformed) {
        // The pretransformed matrices depend only on the back buffer size, so they are given only
        // on a switch.
        if (!modeChanged)
            return;
        // Screen-space vertices: pixel centres sit on integer coordinates, y runs down, z is the depth.
        // A centre on a top edge belongs to the shape (GL's tie rule favours the other side, as its y
        // runs up), so the picture is lifted by a fraction of a pixel, below any visible shift.
        glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
        glDepthRange(0.0, 1.0);
        // glViewport was overwritten, so the transformed path must give its viewport again.
        a.viewport.X = Unknown;
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        constexpr float lift = 1.0f / 64.0f;
        // Column-major: x becomes (2x + 1)/w - 1, so pixel 0 of 640 lands on the first pixel's
        // centre, y is flipped, and z in 0 to 1 maps to -1 to 1.
        const float ortho[16] = {2.0f / w, 0, 0, 0,  0, -2.0f / h, 0, 0,  0, 0, 2.0f, 0,
                                 1.0f / w - 1.0f, 1.0f - (1.0f - 2.0f * lift) / h, -1.0f, 1.0f};
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(ortho);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    const D3DVIEWPORT8& v = state.viewport;
    if (std::memcmp(&a.viewport, &v, sizeof v) != 0) {
        a.viewport = v;
        // GL counts rows from the bottom: with height 480, a viewport at Y 40 of height 400 starts
        // at GL y 40.
        glViewport(static_cast<GLint>(v.X), static_cast<GLint>(height_ - v.Y - v.Height), static_cast<GLsizei>(v.Width),
                   static_cast<GLsizei>(v.Height));
        glDepthRange(v.MinZ, v.MaxZ);
    }
    // The projection is given again after a mode switch, because the pretransformed path replaced
    // it.
    if (modeChanged || std::memcmp(&a.projection, &state.projection, sizeof(D3DMATRIX)) != 0) {
        a.projection = state.projection;
        // Multiplying by this maps clip z to 2z - w, so z = 0 gives -w and z = w gives w.
        D3DMATRIX depthFix{};
        depthFix._11 = depthFix._22 = depthFix._44 = 1.0f;
        depthFix._33 = 2.0f;
        depthFix._43 = -1.0f;
        float m[16];
        Multiply(state.projection, depthFix, m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m);
        glMatrixMode(GL_MODELVIEW);
    }
    bool viewChanged = std::memcmp(&a.view, &state.view, sizeof(D3DMATRIX)) != 0;
    if (viewChanged)
        a.lightsKnown = false; // lights are placed in view space when set
    if (modeChanged || viewChanged || std::memcmp(&a.world, &state.world, sizeof(D3DMATRIX)) != 0) {
        a.world = state.world;
        a.view = state.view;
        float m[16];
        // The modelview is world times view. The matrix mode is left as GL_MODELVIEW, which
        // ApplyLighting's push and pop rely on.
        Multiply(state.world, state.view, m);
        glLoadMatrixf(m);
    }
}

void CGLRenderer::ApplyLighting(const DeviceState& state, bool lit, bool colorVertex)
{
    Applied& a = *applied_;
    if (Changed(a.lighting, lit ? 1u : 0u))
        lit ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    if (!lit)
        return;
    const std::uint32_t* rs = state.renderStates;
    // The material's diffuse follows the vertex colour only when vertices carry one, COLORVERTEX
    // is on, and the diffuse source is COLOR1.
    bool tracking = colorVertex && rs[D3DRS_COLORVERTEX] && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool trackingChanged = Changed(a.colorMaterial, tracking ? 1u : 0u);
    if (trackingChanged) {
        if (tracking) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
    }
    bool specularChanged = Changed(a.specular, rs[D3DRS_SPECULARENABLE] != 0 ? 1u : 0u);
    // The local viewer only shapes highlights; without them it would cost every vertex for nothing.
    if (Changed(a.localViewer, a.specular && rs[D3DRS_LOCALVIEWER] ? 1u : 0u))
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, a.localViewer ? GL_TRUE : GL_FALSE);
    // Leaving tracking requires the material's diffuse to be given back, and a specular switch
    // changes the specular colour, so either forces the whole material.
    if (trackingChanged || specularChanged || !a.materialKnown ||
        std::memcmp(&a.material, &state.material, sizeof(D3DMATERIAL8)) != 0) {
        a.material = state.material;
        a.materialKnown = true;
        const D3DMATERIAL8& m = state.material;
        SetMaterialColor(GL_AMBIENT, m.Ambient);
        if (!tracking)
            SetMaterialColor(GL_DIFFUSE, m.Diffuse);
        // With specular off, a black specular colour removes highlights.
        SetMaterialColor(GL_SPECULAR, a.specular ? m.Specular : D3DCOLORVALUE{0, 0, 0, 0});
        SetMaterialColor(GL_EMISSION, m.Emissive);
        // Clamped to GL's allowed shininess range, 0 to 128.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    }
    if (Changed(a.ambient, rs[D3DRS_AMBIENT])) {
        float c[4];
        ColorFloats(a.ambient, c);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
    }
    std::pair<std::uint32_t, D3DLIGHT8> enabled[MaxLights];
    std::size_t count = 0;
    bool same = a.lightsKnown;
    // The map is ordered, so enabled lights are taken in index order; any beyond the eighth are
    // dropped.
    for (const auto& [index, slot] : state.lights) {
        if (!slot.enabled || count == MaxLights)
            continue;
        enabled[count] = {index, slot.light};
        // The previous list still holds only if every light is in the same place with the same
        // index and the same contents.
        same = same && count < a.lights.size() && a.lights[count].first == index &&
               std::memcmp(&a.lights[count].second, &slot.light, sizeof(D3DLIGHT8)) == 0;
        ++count;
    }
    // The count must match as well, so a light switched off at the end still counts as a change.
    if (same && count == a.lights.size())
        return;
    a.lights.assign(enabled, enabled + count);
    a.lightsKnown = true;
    // Lights are given in world space: place them with the view alone on the stack.
    glPushMatrix();
    // GL transforms a light's position by the current modelview when the light is set, so loading
    // the view alone turns world-space lights into eye space.
    glLoadMatrixf(&state.view.m[0][0]);
    for (int i = 0; i < MaxLights; ++i) {
        GLenum light = GL_LIGHT0 + i;
        if (i >= static_cast<int>(count)) {
            glDisable(light);
            continue;
        }
        const D3DLIGHT8& l = enabled[i].second;
        glEnable(light);
        SetColor(light, GL_DIFFUSE, l.Diffuse);
        SetColor(light, GL_SPECULAR, a.specular ? l.Specular : D3DCOLORVALUE{0, 0, 0, 0});
        SetColor(light, GL_AMBIENT, l.Ambient);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // w = 0 makes the light directional. The vector is negated because GL's points toward
            // the light, while Direct3D's is the direction the light travels.
            const float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(light, GL_POSITION, position);
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(light, GL_POSITION, position);
            glLightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                // Phi is the full outer cone in radians, and GL wants the half angle in degrees,
                // so Phi = pi/2 gives 45; the result is held to GL's 0 to 90.
                glLightf(light, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
            } else {
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            }
        }
    }
    // Restores world times view for drawing.
    glPopMatrix();
}

void CGLRenderer::ApplySampler(CTexture& texture, const std::uint32_t* stage)
{
    // The texture must already be bound on the active unit. Its key is stored first, so
    // ApplyStages then sees the sampler as current.
    std::array<std::uint32_t, 5> wanted = SamplerKey(stage);
    std::copy(wanted.begin(), wanted.end(), texture.appliedSampler);
    // LINEAR and every higher filter, such as anisotropic, count as linear.
    auto linear = [](std::uint32_t filter) { return filter >= D3DTEXF_LINEAR; };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear(wanted[0]) ? GL_LINEAR : GL_NEAREST);
    GLint min;
    // The mip filter picks the family and the min filter the kind within it: no mip filter uses a
    // plain filter, and POINT uses MIPMAP_NEAREST.
    if (wanted[2] == D3DTEXF_NONE)
        min = linear(wanted[1]) ? GL_LINEAR : GL_NEAREST;
    else if (wanted[2] == D3DTEXF_POINT)
        min = linear(wanted[1]) ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        min = linear(wanted[1]) ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    auto wrap = [](std::uint32_t address) -> GLint {
        switch (address) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        // Any address mode not listed, wrap included, repeats.
        default: return GL_REPEAT;
        }
    };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(wanted[3]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(wanted[4]));
}

void CGLRenderer::ApplyStages(const DeviceState& state, const std::uint8_t* vertices, std::uint32_t stride,
                              std::uint32_t texCoordOffset, std::uint32_t texCoordSets, bool samePointers)
{
    Applied& a = *applied_;
    std::uint32_t arrays = 0;
    bool disabled = false;
    for (std::uint32_t unit = 0; unit < textureUnits_; ++unit) {
        const std::uint32_t* stage = state.stageStates[unit];
        // Once a stage's colour op is DISABLE, that stage and every later one are off, whatever
        // they hold.
        disabled = disabled || stage[D3DTSS_COLOROP] == D3DTOP_DISABLE;
        auto* texture = static_cast<CTexture*>(state.textures[unit]);
        // A stage without a texture passes the colour of the stage before it through.
        bool enable = !disabled && texture && texture->glName;
        // Switching units makes the driver revalidate all texture state: only for a change on the unit.
        auto select = [&] {
            if (a.activeUnit != static_cast<int>(unit)) {
                glActiveTexture(GL_TEXTURE0 + unit);
                a.activeUnit = static_cast<int>(unit);
            }
        };
        if (Changed(a.unitEnabled[unit], enable ? 1u : 0u)) {
            select();
            enable ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        }
        if (!enable)
            continue;
        if (Changed(a.unitTexture[unit], texture->glName)) {
            select();
            glBindTexture(GL_TEXTURE_2D, texture->glName);
        }
        // Sampler settings live in the texture object, so the key is cached on the texture rather
        // than on the unit.
        if (!std::equal(std::begin(texture->appliedSampler), std::end(texture->appliedSampler),
                        SamplerKey(stage).begin())) {
            select();
            ApplySampler(*texture, stage);
        }
        // The texture factor is part of the key because it feeds GL_CONSTANT through the
        // environment colour.
        std::uint32_t combine[7] = {stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2],
                                    stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2],
                                    state.renderStates[D3DRS_TEXTUREFACTOR]};
        if (!a.unitCombineKnown[unit] || !std::equal(std::begin(combine), std::end(combine), a.unitCombine[unit])) {
            select();
            std::copy(std::begin(combine), std::end(combine), a.unitCombine[unit]);
            a.unitCombineKnown[unit] = true;
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            SetCombiner(combine[0], combine[1], combine[2], false);
            // A disabled alpha operation keeps the alpha of the stage before.
            if (combine[3] == D3DTOP_DISABLE)
                SetCombiner(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, true);
            else
                SetCombiner(combine[3], combine[4], combine[5], true);
            float factor[4];
            ColorFloats(combine[6], factor);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        }
        // Only the low 16 bits, the set index, are used.
        std::uint32_t set = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        // A set the vertex does not have leaves this unit without a coordinate array.
        if (set < texCoordSets) {
            arrays |= 1u << unit;
            // Repointed when the set changed, the vertex pointers changed, or the array was off; |
            // keeps the cached set up to date in every case.
            if (Changed(a.texCoordSet[unit], set) | !samePointers | !(a.texCoordArrays & (1u << unit))) {
                glClientActiveTexture(GL_TEXTURE0 + unit);
                // Each set is two floats, 8 bytes, so set 1 with coordinates at offset 28 starts
                // at byte 36.
                glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), vertices + texCoordOffset + set * 8);
            }
        }
    }
    // Client arrays are switched only for units whose bit differs from the cache.
    for (std::uint32_t unit = 0; unit < textureUnits_; ++unit) {
        std::uint32_t bit = 1u << unit;
        if ((arrays & bit) == (a.texCoordArrays & bit))
            continue;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        (arrays & bit) ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    a.texCoordArrays = arrays;
}

bool CGLRenderer::Prepare(const DeviceState& state, const std::uint8_t* vertices, std::uint32_t stride, bool fromBuffer)
{
    MakeCurrent();
    Applied& a = *applied_;
    unsigned buffer = 0;
    if (fromBuffer) {
        // A buffer draw without a stream, or with a stream that has no GL buffer, reports failure
        // and the caller draws nothing.
        if (!state.stream || !state.stream->data.glName)
            return false;
        buffer = state.stream->data.glName;
    }
    // Memory draws bind 0, so the pointers below are client addresses rather than buffer offsets.
    if (Changed(a.arrayBuffer, buffer))
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    VertexLayout layout = Layout(state.fvf);
    ApplyRasterState(state);
    ApplyTransforms(state, layout.pretransformed);
    // Pretransformed vertices are never lit.
    bool lit = state.renderStates[D3DRS_LIGHTING] && !layout.pretransformed;
    ApplyLighting(state, lit, layout.diffuse != Unknown);

    // Pointers into a buffer that is still bound with the same layout need not be given again:
    // a change of arrays makes the driver revalidate its vertex input.
    bool samePointers = fromBuffer && a.pointerBase == vertices && a.pointerFormat == state.fvf &&
                        a.pointerStride == stride && a.pointerBuffer == buffer;
    a.pointerBase = vertices;
    a.pointerFormat = state.fvf;
    a.pointerStride = stride;
    // Because memory draws record Unknown here, the next call never counts as the same pointers.
    a.pointerBuffer = fromBuffer ? buffer : Unknown; // memory draws always point anew
    if (!samePointers) {
        glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), vertices);
        if (layout.normal != Unknown)
            glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), vertices + layout.normal);
        // Vertex colours are B, G, R, A in memory.
        if (layout.diffuse != Unknown)
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), vertices + layout.diffuse);
    }
    if (Changed(a.normalArray, layout.normal != Unknown ? 1u : 0u)) {
        if (a.normalArray) {
            glEnableClientState(GL_NORMAL_ARRAY);
        } else {
            glDisableClientState(GL_NORMAL_ARRAY);
            // Without normals, GL uses the current normal for every vertex, set here to zero.
            glNormal3f(0.0f, 0.0f, 0.0f);
        }
    }
    if (Changed(a.colorArray, layout.diffuse != Unknown ? 1u : 0u)) {
        if (a.colorArray) {
            glEnableClientState(GL_COLOR_ARRAY);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            // Without vertex colours, every vertex is opaque white.
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    ApplyStages(state, vertices, stride, layout.texCoords, layout.texCoordSets, samePointers);
    return true;
}

void CGLRenderer::DrawPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t startVertex,
                                std::uint32_t count)
{
    // With the stream buffer bound, a null base makes the pointers offsets into it; the start
    // vertex is given as the first array index.
    if (!Prepare(state, nullptr, state.streamStride, true))
        return;
    GLsizei vertices;
    GLenum mode = PrimitiveMode(type, count, &vertices);
    glDrawArrays(mode, static_cast<GLint>(startVertex), vertices);
}

void CGLRenderer::DrawIndexedPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t startIndex,
                                       std::uint32_t count)
{
    // A draw with no index buffer, or one without a GL buffer, is skipped.
    if (!state.indices || !state.indices->data.glName || !Prepare(state, nullptr, state.streamStride, true))
        return;
    GLsizei indices;
    GLenum mode = PrimitiveMode(type, count, &indices);
    bool wide = state.indices->Format() == D3DFMT_INDEX32;
    if (Changed(applied_->elementBuffer, state.indices->data.glName))
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indices->data.glName);
    GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The offset is in bytes: starting at index 6 of a 16-bit buffer gives 12.
    const void* offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * (wide ? 4 : 2));
    // The plain call where it serves: the driver's fastest index path knows no base vertex.
    if (state.baseVertexIndex == 0)
        glDrawElements(mode, indices, indexType, offset);
    else
        glDrawElementsBaseVertex(mode, indices, indexType, offset, static_cast<GLint>(state.baseVertexIndex));
}

void CGLRenderer::DrawPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, std::uint32_t count,
                                  const void* vertices, std::uint32_t stride)
{
    // Vertices come from client memory, so the draw starts at vertex 0 of the given pointer.
    Prepare(state, static_cast<const std::uint8_t*>(vertices), stride, false);
    GLsizei n;
    GLenum mode = PrimitiveMode(type, count, &n);
    glDrawArrays(mode, 0, n);
}

void CGLRenderer::Present()
{
    MakeCurrent();
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    // Scaled to fit with the back buffer's shape kept; the margins stay black.
    Win32::ClientArea area =
        Win32::FitClientArea(static_cast<int>(width_), static_cast<int>(height_), windowWidth, windowHeight);
    int w = area.width, h = area.height, x = area.x, y = area.y;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The margins are cleared only when the scaled picture does not fill the window.
    if (w != windowWidth || h != windowHeight) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), x, y, x + w, y + h,
                      GL_COLOR_BUFFER_BIT, (w == static_cast<int>(width_) && h == static_cast<int>(height_)) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    // Draws and reads go back to the back buffer once the window has been swapped.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The colour mask was forced on above, so the cached masks are forgotten.
    RestoreMasks();
}

std::vector<std::uint32_t> CGLRenderer::ReadBackBuffer()
{
    MakeCurrent();
    // GL returns rows bottom first.
    std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(width_) * height_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    std::vector<std::uint32_t> topDown(bottomUp.size());
    for (std::uint32_t row = 0; row < height_; ++row)
        std::copy_n(&bottomUp[static_cast<std::size_t>(height_ - 1 - row) * width_], width_,
                    &topDown[static_cast<std::size_t>(row) * width_]);
    return topDown;
}

void CGLRenderer::SetCursor(std::uint32_t hotSpotX, std::uint32_t hotSpotY, const std::vector<std::uint8_t>& argb,
                            std::uint32_t width, std::uint32_t height)
{
    // Wraps the image as ARGB8888 with 4 bytes per pixel, so each row is width times 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(argb.data()), static_cast<int>(width),
                                                              static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, static_cast<int>(hotSpotX), static_cast<int>(hotSpotY));
    SDL_FreeSurface(surface);
    if (!cursor)
        return;
    // The new cursor is set before the old one is freed, so the cursor in use is never freed.
    SDL_SetCursor(cursor);
    if (cursor_)
        SDL_FreeCursor(cursor_);
    cursor_ = cursor;
}

// SDL's cursor visibility is switched globally, not per window.
void CGLRenderer::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

} // namespace D3D8
