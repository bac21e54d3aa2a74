/*
 * Loads a mesh from an X file data object into system-memory objects that stand in for the
 * extension library's mesh and buffer. D3DXLoadMeshFromXof reads the data object into a source,
 * builds vertex, index and attribute data from it, moves that data into a Mesh and packs the
 * materials into a Buffer. The mesh's lock calls hand out pointers into its own vectors, so
 * unlocking has nothing to do. Reference counting comes from CRefCounted, shared by both objects
 * through Counted.
 */
#include "Platform/D3DX/D3DXMesh.h"

#include "Platform/COM/RefCounted.h"
#include "Platform/D3DX/XMeshBuilder.h"

#include <cstring>
#include <vector>

namespace {

// Every object here answers only IUnknown.
template <class Interface>
class Counted : public Com::CRefCounted<Interface> {
public:
    Com::HRESULT QueryInterface(const Com::IID& iid, void** object) override
    {
        return this->AnswerQuery(iid, object, {Com::IID_IUnknown});
    }
};

class Buffer final : public Counted<ID3DXBuffer> {
public:
    // fill lets a buffer start with every byte set, as the adjacency buffer does with 0xFF.
    explicit Buffer(std::size_t size, unsigned char fill = 0) : m_bytes(size, fill) {}
    void* GetBufferPointer() override { return m_bytes.data(); }
    std::uint32_t GetBufferSize() override { return static_cast<std::uint32_t>(m_bytes.size()); }

private:
    std::vector<unsigned char> m_bytes;
};

class Mesh final : public Counted<ID3DXMesh> {
public:
    explicit Mesh(D3DX::XMeshData data) : m_data(std::move(data)) {}

    std::uint32_t GetFVF() override { return m_data.fvf; }
    std::uint32_t GetNumVertices() override { return m_data.vertexCount; }
    // There is one attribute entry per face, so the attribute vector's length is the face count.
    std::uint32_t GetNumFaces() override { return static_cast<std::uint32_t>(m_data.attributes.size()); }
    // flags are ignored; the pointer goes straight into the mesh's vertex vector, with no copy.
    Com::HRESULT LockVertexBuffer(std::uint32_t, std::uint8_t** data) override
    {
        if (!data) return D3DERR_INVALIDCALL;
        *data = m_data.vertices.data();
        return D3D_OK;
    }
    Com::HRESULT UnlockVertexBuffer() override { return D3D_OK; }
    Com::HRESULT LockIndexBuffer(std::uint32_t, std::uint8_t** data) override
    {
        if (!data) return D3DERR_INVALIDCALL;
        *data = reinterpret_cast<std::uint8_t*>(m_data.indices.data());
        return D3D_OK;
    }
    Com::HRESULT UnlockIndexBuffer() override { return D3D_OK; }
    Com::HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, std::uint32_t* size) override
    {
        if (!size) return D3DERR_INVALIDCALL;
        if (table) {
            // At most *size ranges are copied, but *size always comes back as the full count: with
            // 3 ranges and *size 2, two are written and *size becomes 3.
            std::size_t count = std::min<std::size_t>(*size, m_data.attributeTable.size());
            for (std::size_t i = 0; i < count; ++i) {
                const D3DX::AttributeRange& range = m_data.attributeTable[i];
                table[i] = {range.AttribId, range.FaceStart, range.FaceCount, range.VertexStart, range.VertexCount};
            }
        }
        *size = static_cast<std::uint32_t>(m_data.attributeTable.size());
        return D3D_OK;
    }
    Com::HRESULT OptimizeInplace(std::uint32_t flags, const std::uint32_t*, std::uint32_t*, std::uint32_t*,
                                 ID3DXBuffer** vertexRemap) override
    {
        // Cleared first so the caller never reads an uninitialised remap buffer; the adjacency and
        // face remap arguments are ignored.
        if (vertexRemap) *vertexRemap = nullptr;
        // VERTEXCACHE alone, or no flags at all, succeeds without touching the data.
        if (!(flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_COMPACT))) return D3D_OK;
        // Any result from SortByAttribute other than S_OK is reported as an invalid call.
        return D3DX::SortByAttribute(m_data) == Com::S_OK ? D3D_OK : D3DERR_INVALIDCALL;
    }

private:
    D3DX::XMeshData m_data;
};

// Reads three floats for red, green and blue and takes alpha separately: diffuse keeps its own
// fourth component, while specular and emissive get 1.
D3DCOLORVALUE Color(const float* rgb, float alpha) { return {rgb[0], rgb[1], rgb[2], alpha}; }

// The materials followed by their texture file names, which the materials point into.
ID3DXBuffer* MaterialBuffer(const std::vector<D3DX::XMeshMaterial>& materials)
{
    // One D3DXMATERIAL per material, then each non-empty name with its terminator: two materials,
    // one named "a.bmp", need 2 * sizeof(D3DXMATERIAL) + 6 bytes.
    std::size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const auto& material : materials)
        if (!material.textureFilename.empty()) size += material.textureFilename.size() + 1;
    auto* buffer = new Buffer(size);
    auto* bytes = static_cast<unsigned char*>(buffer->GetBufferPointer());
    // The names region starts directly after the material array.
    char* names = reinterpret_cast<char*>(bytes + materials.size() * sizeof(D3DXMATERIAL));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const D3DX::XMeshMaterial& source = materials[i];
        // Value-initialised, so ambient stays zero and an unnamed material keeps a null texture
        // pointer.
        D3DXMATERIAL material{};
        material.MatD3D.Diffuse = Color(source.diffuse.data(), source.diffuse[3]);
        material.MatD3D.Specular = Color(source.specular.data(), 1.0f);
        material.MatD3D.Emissive = Color(source.emissive.data(), 1.0f);
        material.MatD3D.Power = source.power;
        if (!source.textureFilename.empty()) {
            std::memcpy(names, source.textureFilename.c_str(), source.textureFilename.size() + 1);
            // The pointer leads into this same buffer, so it stays valid for as long as the buffer
            // does.
            material.pTextureFilename = names;
            names += source.textureFilename.size() + 1;
        }
        // Written into the raw byte storage by copy instead of through a cast pointer.
        std::memcpy(bytes + i * sizeof(D3DXMATERIAL), &material, sizeof material);
    }
    return buffer;
}

} // namespace

// data, device and mesh are required; adjacency, materials and materialCount are optional, and
// options is not used.
Com::HRESULT D3DXLoadMeshFromXof(XFile::IDirectXFileData* data, std::uint32_t, IDirect3DDevice8* device,
                                 ID3DXBuffer** adjacency, ID3DXBuffer** materials, std::uint32_t* materialCount,
                                 ID3DXMesh** mesh)
{
    if (!data || !device || !mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (adjacency) *adjacency = nullptr;
    if (materials) *materials = nullptr;
    D3DX::XMeshSource source;
    D3DX::XMeshData built;
    // A failure from reading or from building is returned as it is, before anything is allocated.
    if (Com::HRESULT hr = D3DX::ReadXMeshSource(*data, source); hr != Com::S_OK) return hr;
    if (Com::HRESULT hr = D3DX::BuildXMesh(source, built); hr != Com::S_OK) return hr;
    if (materialCount) *materialCount = static_cast<std::uint32_t>(built.materials.size());
    if (materials) *materials = MaterialBuffer(built.materials);
    if (adjacency) {
        // Every byte 0xFF: no face has a known neighbour.
        *adjacency = new Buffer(built.attributes.size() * 3 * sizeof(std::uint32_t), 0xFF);
    }
    *mesh = new Mesh(std::move(built));
    return D3D_OK;
}
