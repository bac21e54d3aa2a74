/*
 * Gives the device layer its shared vocabulary of fixed numbers and plain records, so code on both
 * sides of it can exchange values bit for bit. Enumerations with sparse published values are used
 * as keys or indexes. The COUNT and STAGES constants bound the arrays that the device indexes with
 * them. Flag groups are combined with bitwise OR and tested with AND. The records are passed by
 * pointer between the game and the device and copied whole into device state.
 */
#pragma once
// The numbers, records and enumerations of the 3D device interface, written from its
// public documentation. The values the game quotes (formats, flags, result codes) are
// the published ones.
#include "Platform/COM/Com.h"

#include <cstdint>

struct SDL_Window;

using D3DCOLOR = std::uint32_t;

// Each channel is masked to its low 8 bits before shifting, so an oversized argument wraps instead
// of spilling into its neighbour: ARGB(0x80, 0x12, 0x34, 0x56) gives 0x80123456, and r = 0x1FF
// contributes only 0xFF.
constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
// Alpha is fixed at 0xFF, so XRGB(1, 2, 3) gives 0xFF010203.
constexpr D3DCOLOR D3DCOLOR_XRGB(unsigned r, unsigned g, unsigned b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

constexpr std::uint32_t D3D_SDK_VERSION = 220;
constexpr std::uint32_t D3DADAPTER_DEFAULT = 0;

// Result codes.
constexpr Com::HRESULT D3D_OK = 0;
constexpr Com::HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<Com::HRESULT>(0x88760818u);
constexpr Com::HRESULT D3DERR_NOTFOUND = static_cast<Com::HRESULT>(0x88760866u);
constexpr Com::HRESULT D3DERR_MOREDATA = static_cast<Com::HRESULT>(0x88760867u);
constexpr Com::HRESULT D3DERR_DEVICELOST = static_cast<Com::HRESULT>(0x88760868u);
constexpr Com::HRESULT D3DERR_DEVICENOTRESET = static_cast<Com::HRESULT>(0x88760869u);
constexpr Com::HRESULT D3DERR_NOTAVAILABLE = static_cast<Com::HRESULT>(0x8876086Au);
constexpr Com::HRESULT D3DERR_INVALIDCALL = static_cast<Com::HRESULT>(0x8876086Cu);
constexpr Com::HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<Com::HRESULT>(0x8876017Cu);

// The values have gaps and must keep their published numbers, because they are exchanged with the
// game. D3DFMT_UNKNOWN (0) means no format. CreateIndexBuffer accepts only the two index formats.
enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

// Numbering starts at 1, so zero is not a valid device type.
enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

enum D3DRESOURCETYPE : std::uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DPOOL : std::uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

// Usage bits are ORed together. GetBackBuffer reports D3DUSAGE_RENDERTARGET alone.
enum : std::uint32_t {
    D3DUSAGE_RENDERTARGET = 0x1,
    D3DUSAGE_DEPTHSTENCIL = 0x2,
    D3DUSAGE_WRITEONLY = 0x8,
    D3DUSAGE_DYNAMIC = 0x200,
};

// Lock flags are independent bits and may be ORed together.
enum : std::uint32_t {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
};

// Behaviour flags of device creation.
enum : std::uint32_t {
    D3DCREATE_FPU_PRESERVE = 0x02,
    D3DCREATE_MULTITHREADED = 0x04,
    D3DCREATE_PUREDEVICE = 0x10,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};

// Capability bits.
enum : std::uint32_t {
    // Bits for different capability fields share this one enumeration, and each is tested only
    // against its own field. HWTRANSFORMANDLIGHT and PUREDEVICE belong to DevCaps,
    // CANRENDERWINDOWED to Caps2, and CURSORCAPS_COLOR to CursorCaps.
    D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    D3DDEVCAPS_PUREDEVICE = 0x100000,
    D3DCAPS2_CANRENDERWINDOWED = 0x80000,
    D3DCURSORCAPS_COLOR = 0x1,
};

// Only the no-multisampling value is named, and GetBackBuffer reports it.
enum D3DMULTISAMPLE_TYPE : std::uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : std::uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DBACKBUFFER_TYPE : std::uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

// CDevice::Clear rejects the ZBUFFER or STENCIL bit when the device was created without an
// automatic depth-stencil buffer.
enum : std::uint32_t { D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4 };
enum : std::uint32_t { D3DCURSOR_IMMEDIATE_UPDATE = 0x1 };

enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits.
enum : std::uint32_t {
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    // The position kind sits in bits 1 to 3 and is read as fvf & D3DFVF_POSITION_MASK. For
    // example, 0x142 & 0x00E is 0x002, which is D3DFVF_XYZ.
    D3DFVF_POSITION_MASK = 0x00E,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_PSIZE = 0x020,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    // The texture-coordinate count is (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT. For
    // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 = 0x142 this gives 0x100 >> 8 = 1.
    D3DFVF_TEXCOUNT_MASK = 0xF00,
    D3DFVF_TEXCOUNT_SHIFT = 8,
    D3DFVF_TEX0 = 0x000,
    D3DFVF_TEX1 = 0x100,
    D3DFVF_TEX2 = 0x200,
};

// The values are sparse (2, 3, 16, 256), so they cannot index a small array directly.
enum D3DTRANSFORMSTATETYPE : std::uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_WORLD = 256,
};

// The values are sparse, but every one lies below D3DRS_COUNT, so any of them can index a
// D3DRS_COUNT-sized array.
enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_LINEPATTERN = 10,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_ZVISIBLE = 30,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_EDGEANTIALIAS = 40,
    D3DRS_ZBIAS = 47,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_SOFTWAREVERTEXPROCESSING = 153,
    D3DRS_POINTSIZE = 154,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
};
// One past the highest render state (D3DRS_BLENDOP = 171). CDevice::SetRenderState and
// GetRenderState reject any type at or above it, so adding a state above 171 needs this raised to
// match.
constexpr std::uint32_t D3DRS_COUNT = 172;

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};
// D3DTSS_COUNT is one past D3DTSS_RESULTARG (28) and bounds the state type. D3DTSS_STAGES bounds
// the stage index to 0 through 7. The device checks both bounds on every texture and stage-state
// call.
constexpr std::uint32_t D3DTSS_COUNT = 29;
constexpr std::uint32_t D3DTSS_STAGES = 8;

// Numbering starts at 1, so a zeroed value is not a valid operation.
enum D3DTEXTUREOP : std::uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
};

// Texture stage arguments and modifiers.
enum : std::uint32_t {
    // The low four bits, taken with D3DTA_SELECTMASK, choose the source, and the higher bits are
    // modifiers ORed on. For example, D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12, and 0x12 & 0x0F =
    // 2 still selects the texture.
    D3DTA_SELECTMASK = 0x0F,
    D3DTA_DIFFUSE = 0x00,
    D3DTA_CURRENT = 0x01,
    D3DTA_TEXTURE = 0x02,
    D3DTA_TFACTOR = 0x03,
    D3DTA_SPECULAR = 0x04,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTUREADDRESS : std::uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

// Numbering starts at 1, so zero is not a valid blend factor.
enum D3DBLEND : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

// Numbering starts at 1, so zero is not a valid comparison.
enum D3DCMPFUNC : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// These enumerations also start at 1, so a zeroed state value falls outside each of them.
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// The device stores D3DZB_TRUE or D3DZB_FALSE in D3DRS_ZENABLE according to
// EnableAutoDepthStencil, both at creation and on Reset.
enum D3DZBUFFERTYPE : std::uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DMATERIALCOLORSOURCE : std::uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
enum D3DFOGMODE : std::uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DVERTEXBLENDFLAGS : std::uint32_t { D3DVBF_DISABLE = 0 };
enum D3DTEXTURETRANSFORMFLAGS : std::uint32_t { D3DTTFF_DISABLE = 0 };
enum D3DLIGHTTYPE : std::uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
enum D3DSTATEBLOCKTYPE : std::uint32_t { D3DSBT_ALL = 1, D3DSBT_PIXELSTATE = 2, D3DSBT_VERTEXSTATE = 3 };

struct D3DVECTOR {
    float x, y, z;
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

// The union lets the same 16 floats be read by name or by index. _RC names row R and column C, so
// _41, _42 and _43 are m[3][0], m[3][1] and m[3][2].
struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

// Holds two corner points, (x1, y1) and (x2, y2).
struct D3DRECT {
    long x1, y1, x2, y2;
};

// CDevice::SetViewport requires X + Width and Y + Height to stay within the back-buffer size.
struct D3DVIEWPORT8 {
    std::uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

// CDevice::SetLight accepts only Type values 1 to 3, from D3DLIGHT_POINT to D3DLIGHT_DIRECTIONAL.
struct D3DLIGHT8 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

struct D3DDISPLAYMODE {
    std::uint32_t Width;
    std::uint32_t Height;
    std::uint32_t RefreshRate;
    D3DFORMAT Format;
};

// The two strings are fixed 512-byte character arrays held inside the record, not pointers.
struct D3DADAPTER_IDENTIFIER8 {
    char Driver[512];
    char Description[512];
    std::int64_t DriverVersion;
    std::uint32_t VendorId;
    std::uint32_t DeviceId;
    std::uint32_t SubSysId;
    std::uint32_t Revision;
    Com::GUID DeviceIdentifier;
    std::uint32_t WHQLLevel;
};

// The capabilities the game and this layer read; the rest of the published record is left out.
struct D3DCAPS8 {
    // CDevice keeps a copy of this record. SetMaxTextureSize overwrites MaxTextureWidth and
    // MaxTextureHeight in that copy, and CreateTexture checks sizes against them.
    D3DDEVTYPE DeviceType;
    std::uint32_t AdapterOrdinal;
    std::uint32_t Caps;
    std::uint32_t Caps2;
    std::uint32_t Caps3;
    std::uint32_t PresentationIntervals;
    std::uint32_t CursorCaps;
    std::uint32_t DevCaps;
    std::uint32_t PrimitiveMiscCaps;
    std::uint32_t RasterCaps;
    std::uint32_t ZCmpCaps;
    std::uint32_t SrcBlendCaps;
    std::uint32_t DestBlendCaps;
    std::uint32_t AlphaCmpCaps;
    std::uint32_t ShadeCaps;
    std::uint32_t TextureCaps;
    std::uint32_t TextureFilterCaps;
    std::uint32_t TextureAddressCaps;
    std::uint32_t MaxTextureWidth;
    std::uint32_t MaxTextureHeight;
    std::uint32_t MaxAnisotropy;
    std::uint32_t TextureOpCaps;
    std::uint32_t MaxTextureBlendStages;
    std::uint32_t MaxSimultaneousTextures;
    std::uint32_t VertexProcessingCaps;
    std::uint32_t MaxActiveLights;
    std::uint32_t MaxUserClipPlanes;
    std::uint32_t MaxVertexBlendMatrices;
    std::uint32_t MaxPrimitiveCount;
    std::uint32_t MaxVertexIndex;
    std::uint32_t MaxStreams;
    std::uint32_t MaxStreamStride;
};

// Windowed and EnableAutoDepthStencil are ints treated as booleans. On Reset, a zero width or
// height, or a null hDeviceWindow, keeps the device's current value.
struct D3DPRESENT_PARAMETERS {
    std::uint32_t BackBufferWidth;
    std::uint32_t BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    std::uint32_t BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    SDL_Window* hDeviceWindow;
    int Windowed;
    int EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    std::uint32_t Flags;
    std::uint32_t FullScreen_RefreshRateInHz;
    std::uint32_t FullScreen_PresentationInterval;
};

// Size is in bytes. GetBackBuffer fills it as width × height × 4.
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    std::uint32_t Usage;
    D3DPOOL Pool;
    std::uint32_t Size;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    std::uint32_t Width;
    std::uint32_t Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    std::uint32_t Usage;
    D3DPOOL Pool;
    std::uint32_t Size;
    std::uint32_t FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    std::uint32_t Usage;
    D3DPOOL Pool;
    std::uint32_t Size;
};

// Pitch is the byte distance between the starts of consecutive rows, and pBits points at the first
// byte of the locked area.
struct D3DLOCKED_RECT {
    int Pitch;
    void* pBits;
};
