#pragma once
// Every state the device keeps, and the recorded state block.
#include "Platform/D3D8/D3D8.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace D3D8 {

class CVertexBuffer;
class CIndexBuffer;

struct LightSlot {
    D3DLIGHT8 light;
    bool enabled = false;
};

struct DeviceState {
    // The interface's documented defaults for a back buffer of the given size.
    static DeviceState Defaults(std::uint32_t width, std::uint32_t height);

    std::uint32_t renderStates[D3DRS_COUNT];
    std::uint32_t stageStates[D3DTSS_STAGES][D3DTSS_COUNT];
    IDirect3DBaseTexture8* textures[D3DTSS_STAGES] = {};
    D3DMATRIX world, view, projection;
    std::map<std::uint32_t, D3DMATRIX> otherTransforms;
    D3DMATERIAL8 material{};
    std::map<std::uint32_t, LightSlot> lights;
    D3DVIEWPORT8 viewport{};
    std::uint32_t fvf = 0;
    CVertexBuffer* stream = nullptr;
    std::uint32_t streamStride = 0;
    CIndexBuffer* indices = nullptr;
    std::uint32_t baseVertexIndex = 0;

    D3DMATRIX* Transform(std::uint32_t type);
};

// The settings made while recording; a later setting of the same state replaces the earlier.
struct StateBlock {
    std::map<std::uint32_t, std::uint32_t> renderStates;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> stageStates;
    std::map<std::uint32_t, IDirect3DBaseTexture8*> textures;
    std::map<std::uint32_t, D3DMATRIX> transforms;
    std::optional<D3DMATERIAL8> material;
    std::map<std::uint32_t, D3DLIGHT8> lights;
    std::map<std::uint32_t, bool> lightEnables;
    std::optional<D3DVIEWPORT8> viewport;
    std::optional<std::uint32_t> fvf;

    // Refreshes every recorded value from the current state.
    void Capture(DeviceState& state);
    // Forgets a texture that is going away.
    void Forget(Com::IUnknown* resource);
};

} // namespace D3D8
