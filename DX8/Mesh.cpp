/*
 * Loads one mesh from X-file data through D3DX, optimises it so faces are grouped by material, and
 * copies out its indices and vertices. From these copies it computes the bounding-box size and
 * builds, for each material, a material, an optional texture and an index buffer holding only that
 * material's vertices. All of this lives in one heap Record that copies of the mesh share. The
 * copies count it, and the last one destroyed deletes it. Rendering, device loss and texture
 * replacement all go through that shared record.
 */
#include "DX8/Mesh.h"

#include "DX8/Texture.h"
#include "Platform/D3DX/D3DXTexture.h"
#include "DX8/VertexBuffer.h"
#include "DX8/XFileAccess.h"
#include "Platform/COM/Held.h"
#include "Platform/Win32/CodePage.h"

#include <algorithm>
#include <cstring>

namespace DX8 {
namespace {

// Smallest positive normal float: where the game's maximum search has always started, so an
// axis whose coordinates are all negative reports 0 minus the minimum.
constexpr float MaximumStart = 1.1754944e-38f;
constexpr float MinimumStart = 3.4028235e38f;

} // namespace

CMesh::CMesh(CDirect3DDevice* device, XFile::IDirectXFileData& data) : CD3DObject(device, 0), m_record(new Record)
{
    // Guards the new record while the constructor can still throw from ThrowIfFailed. It is
    // released at the end, once the mesh owns the record.
    std::unique_ptr<Record> record(m_record);
    Com::CHeld<ID3DXMesh> mesh;
    Com::CHeld<ID3DXBuffer> adjacency, materials;
    std::uint32_t materialCount = 0;
    ThrowIfFailed(D3DXLoadMeshFromXof(&data, D3DXMESH_MANAGED, device->GetD3DDevice(), &adjacency.object, &materials.object,
                                      &materialCount, &mesh.object));
    // Attribute sorting makes each material's faces and vertices contiguous, which the
    // per-material ranges below rely on.
    mesh.object->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                 static_cast<const std::uint32_t*>(adjacency.object->GetBufferPointer()), nullptr,
                                 nullptr, nullptr);

    const std::uint32_t fvf = mesh.object->GetFVF();
    // The byte size of one vertex for this format; it steps through the copied vertex data.
    const std::uint32_t stride = GetVertexSize(fvf);
    const std::uint32_t vertexCount = mesh.object->GetNumVertices();
    const std::uint32_t faceCount = mesh.object->GetNumFaces();

    std::uint32_t rangeCount = 0;
    // The first call only reports how many ranges the table holds; the second call fills a table
    // of that size.
    ThrowIfFailed(mesh.object->GetAttributeTable(nullptr, &rangeCount));
    std::vector<D3DXATTRIBUTERANGE> table(rangeCount);
    ThrowIfFailed(mesh.object->GetAttributeTable(table.data(), &rangeCount));

    std::uint8_t* locked = nullptr;
    ThrowIfFailed(mesh.object->LockIndexBuffer(D3DLOCK_READONLY, &locked));
    // Three 16-bit indices per face are copied out, so the buffer is read as 16-bit.
    std::vector<std::uint16_t> indices(faceCount * 3);
    // A mesh whose faces were all dropped has no index storage to copy from.
    if (!indices.empty())
        std::memcpy(indices.data(), locked, indices.size() * sizeof(std::uint16_t));
    mesh.object->UnlockIndexBuffer();
    ThrowIfFailed(mesh.object->LockVertexBuffer(D3DLOCK_READONLY, &locked));
    // The vertices are copied so they can be sliced per material after the buffer is unlocked.
    std::vector<std::uint8_t> vertices(locked, locked + std::size_t{vertexCount} * stride);
    mesh.object->UnlockVertexBuffer();

    D3DXVECTOR3 minimum{MinimumStart, MinimumStart, MinimumStart};
    D3DXVECTOR3 maximum{MaximumStart, MaximumStart, MaximumStart};
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        float position[3];
        // Reads the first three floats of each vertex as its position.
        std::memcpy(position, vertices.data() + std::size_t{i} * stride, sizeof position);
        minimum = {std::min(minimum.x, position[0]), std::min(minimum.y, position[1]), std::min(minimum.z, position[2])};
        maximum = {std::max(maximum.x, position[0]), std::max(maximum.y, position[1]), std::max(maximum.z, position[2])};
    }
    // For example, x coordinates from -2 to 3 give an x extent of 5.
    m_record->extent = {maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z};

    const auto* source = static_cast<const D3DXMATERIAL*>(materials.object->GetBufferPointer());
    for (std::uint32_t i = 0; i < materialCount; ++i) {
        D3DMATERIAL8 material = source[i].MatD3D;
        // Ambient is made equal to diffuse, so ambient light tints the mesh in its diffuse colour.
        material.Ambient = material.Diffuse;
        m_record->materials.push_back(material);
        // The range of this material, found by its id rather than assumed at position i.
        D3DXATTRIBUTERANGE range{i, 0, 0, 0, 0};
        for (const D3DXATTRIBUTERANGE& candidate : table)
            if (candidate.AttribId == i) range = candidate;
        m_record->attributes.push_back(range);
        std::unique_ptr<CIndexedVertexBuffer> buffer;
        if (range.FaceCount > 0) {
            std::vector<std::uint16_t> rebased(indices.begin() + range.FaceStart * 3,
                                               indices.begin() + (range.FaceStart + range.FaceCount) * 3);
            // Rebases indices so the subset buffer, which holds only this range's vertices, starts
            // at 0. For example, VertexStart 100 turns index 105 into 5.
            for (std::uint16_t& index : rebased) index = static_cast<std::uint16_t>(index - range.VertexStart);
            buffer.reset(device->CreateIndexedVertexBuffer(
                D3DPT_TRIANGLELIST, fvf, vertices.data() + std::size_t{range.VertexStart} * stride,
                range.VertexCount * stride, rebased.data(), static_cast<std::uint32_t>(rebased.size()), false));
        }
        m_record->buffers.push_back(std::move(buffer));
        std::unique_ptr<CTexture> texture;
        if (source[i].pTextureFilename) texture.reset(device->CreateTexture(source[i].pTextureFilename, D3DX_DEFAULT, 0));
        m_record->textures.push_back(std::move(texture));
    }
    // From here the record belongs to the mesh with a count of 1.
    record.release();
}

// A copy shares the record instead of duplicating buffers and textures.
CMesh::CMesh(const CMesh& other) : CD3DObject(other), m_record(other.m_record) { ++m_record->count; }

CMesh::~CMesh()
{
    // Only the last copy to go deletes the shared record.
    if (--m_record->count == 0) delete m_record;
}

void CMesh::OnLostDevice()
{
    for (const auto& buffer : m_record->buffers)
        if (buffer) buffer->OnLostDevice();
}

void CMesh::OnResetDevice()
{
    for (const auto& buffer : m_record->buffers)
        if (buffer) buffer->OnResetDevice();
}

void CMesh::Render()
{
    IDirect3DDevice8* device = m_device->GetD3DDevice();
    for (std::size_t i = 0; i < m_record->materials.size(); ++i) {
        // Subsets without faces have no buffer and are skipped.
        if (!m_record->buffers[i]) continue;
        device->SetMaterial(&m_record->materials[i]);
        // A subset without a texture clears stage 0 so it draws untextured.
        device->SetTexture(0, m_record->textures[i] ? m_record->textures[i]->GetTexture() : nullptr);
        m_record->buffers[i]->Draw();
    }
}

void CMesh::ReplaceTexture(const char* textureFile, const char* newFile, const D3DMATERIAL8* material)
{
    for (std::size_t i = 0; i < m_record->textures.size(); ++i) {
        std::unique_ptr<CTexture>& texture = m_record->textures[i];
        if (!texture || !Win32::Cp932EqualNoCase(texture->GetFileName(), textureFile)) continue;
        // Each matching subset loads its own new texture.
        std::unique_ptr<CTexture> replacement(m_device->CreateTexture(newFile, D3DX_DEFAULT, 0));
        // When loading fails, the subset keeps its old texture and material.
        if (!replacement) continue;
        if (material) m_record->materials[i] = *material;
        // Assigning destroys the old texture, which affects every copy of the mesh.
        texture = std::move(replacement);
    }
}

} // namespace DX8
