/*
 * Builds the device's starting state and provides the lookups that the device and the state blocks
 * share. Defaults zeroes every render and stage state, then sets only those whose documented
 * default is not zero. Transform returns the three common transforms from their own fields and
 * keeps every other type in a map, where each one is created as identity on first use. A
 * StateBlock only refreshes entries it already holds: Capture adds no keys to the block, and
 * Forget only blanks textures.
 */
#include "Platform/D3D8/DeviceState.h"

#include <bit>

namespace D3D8 {

namespace {

// A matrix with ones on the diagonal and zeros elsewhere. It is the starting world, view and
// projection, and the starting value of any other transform type.
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Float render states are stored as the float's bit pattern in the 32-bit slot, so 1.0f is stored
// as its IEEE bits, not as the integer 1.
std::uint32_t FloatBits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

DeviceState DeviceState::Defaults(std::uint32_t width, std::uint32_t height)
{
    DeviceState s;
    // renderStates has no initialiser in the struct, so every slot is zeroed first; the calls
    // below then set only the non-zero defaults.
    for (auto& value : s.renderStates)
        value = 0;
    // Writes one render state of the block under construction, indexed by the state's enum value.
    auto rs = [&](D3DRENDERSTATETYPE state, std::uint32_t value) { s.renderStates[state] = value; };
    rs(D3DRS_ZENABLE, D3DZB_TRUE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, 1);
    rs(D3DRS_LASTPIXEL, 1);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_FOGEND, FloatBits(1.0f));
    rs(D3DRS_FOGDENSITY, FloatBits(1.0f));
    rs(D3DRS_STENCILFAIL, 1);
    rs(D3DRS_STENCILZFAIL, 1);
    rs(D3DRS_STENCILPASS, 1);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILMASK, 0xFFFFFFFF);
    rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    rs(D3DRS_CLIPPING, 1);
    rs(D3DRS_LIGHTING, 1);
    rs(D3DRS_COLORVERTEX, 1);
    rs(D3DRS_LOCALVIEWER, 1);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_POINTSIZE, FloatBits(1.0f));
    rs(D3DRS_MULTISAMPLEANTIALIAS, 1);
    rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_BLENDOP, 1);

    for (std::uint32_t stage = 0; stage < D3DTSS_STAGES; ++stage) {
        std::uint32_t* t = s.stageStates[stage];
        for (std::uint32_t i = 0; i < D3DTSS_COUNT; ++i)
            t[i] = 0;
        // Only stage 0 does anything by default. Every later stage starts disabled, so a cascade
        // stops after stage 0.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set with its own number, so stage 2 uses set 2.
        t[D3DTSS_TEXCOORDINDEX] = stage;
        t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    s.world = s.view = s.projection = Identity();
    // The viewport covers the whole back buffer with depth 0 to 1; a 640 by 480 buffer gives 0, 0,
    // 640, 480.
    s.viewport = {0, 0, width, height, 0.0f, 1.0f};
    return s;
}

D3DMATRIX* DeviceState::Transform(std::uint32_t type)
{
    switch (type) {
    case D3DTS_WORLD: return &world;
    case D3DTS_VIEW: return &view;
    case D3DTS_PROJECTION: return &projection;
    default: {
        // try_emplace inserts identity only when the type is new, so a transform that was already
        // set is kept. Even a read through here adds an entry.
        auto [it, added] = otherTransforms.try_emplace(type, Identity());
        return &it->second;
    }
    }
}

void StateBlock::Capture(DeviceState& state)
{
    // Only keys already recorded are refreshed. A state that was never set while recording stays
    // out of the block.
    for (auto& [type, value] : renderStates)
        value = state.renderStates[type];
    for (auto& [key, value] : stageStates)
        value = state.stageStates[key.first][key.second];
    for (auto& [stage, texture] : textures)
        texture = state.textures[stage];
    // Transform may add an identity entry to the device state for a type recorded but never set
    // there.
    for (auto& [type, matrix] : transforms)
        matrix = *state.Transform(type);
    // Optional members are refreshed only if the block recorded them; an empty optional stays
    // empty.
    if (material)
        material = state.material;
    // operator[] adds a disabled slot for an index the device never had, so capturing can grow
    // state.lights.
    for (auto& [index, light] : lights)
        light = state.lights[index].light;
    for (auto& [index, enabled] : lightEnables)
        enabled = state.lights[index].enabled;
    if (viewport)
        viewport = state.viewport;
    if (fvf)
        fvf = state.fvf;
}

void StateBlock::Forget(Com::IUnknown* resource)
{
    // The stage's entry is kept, now holding null, rather than erased from the block.
    for (auto& [stage, recorded] : textures)
        if (recorded && static_cast<Com::IUnknown*>(recorded) == resource)
            recorded = nullptr;
}

} // namespace D3D8
