/*
 * Keeps geometry as a copy in system memory and builds default-pool vertex and index buffers from
 * it. The constructors create these buffers, OnLostDevice releases them and OnResetDevice refills
 * them from the copy. Drawing is split into SetStreams and DrawPrimitives, which the indexed class
 * overrides to bind and draw its index buffer. Each draw adds to the shared DrawStatistics.
 */
#include "DX8/VertexBuffer.h"

#include <cstring>

namespace DX8 {

// Two worked cases. For 0x144 (RHW position, diffuse, one texture set), the first step gives 16,
// diffuse adds 4 and the top bits add 8, making 28. For 0x112, XYZ gives 12, the normal 12 and the
// texture set 8, making 32.
std::uint32_t GetVertexSize(std::uint32_t fvf)
{
    // Only an RHW position (bit 2) survives this mask, as 16 bytes; a plain XYZ position leaves 0
    // here and is added next.
    std::uint32_t size = ((fvf >> 2) << 4) & 0x1F;
    if (fvf & D3DFVF_XYZ)
        size |= 12;
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    // Specular (bit 7) counts 4; each texture coordinate set (bits 8 to 11) counts 8.
    return size + 4 * ((fvf >> 7) & 0x1F);
}

std::uint32_t GetPrimitiveCount(D3DPRIMITIVETYPE type, std::uint32_t count)
{
    switch (type) {
    case D3DPT_POINTLIST: return count;
    // Leftovers are dropped: 7 vertices make 3 lines, and 8 vertices in a triangle list make 2
    // triangles.
    case D3DPT_LINELIST: return count / 2;
    case D3DPT_LINESTRIP: return count > 0 ? count - 1 : 0;
    case D3DPT_TRIANGLELIST: return count / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count > 2 ? count - 2 : 0;
    }
    return 0;
}

// The vertex count is the byte count over the stride, or 0 when the format gives no stride. For
// example, 72 bytes of 24-byte vertices in a triangle list make 3 vertices and 1 primitive.
CVertexBuffer::CVertexBuffer(CDirect3DDevice* device, D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                             std::uint32_t byteCount, bool dynamic, DrawStatistics* statistics)
    : CD3DObject(device), m_type(type), m_fvf(fvf), m_stride(GetVertexSize(fvf)),
      m_vertices(static_cast<const std::uint8_t*>(vertices), static_cast<const std::uint8_t*>(vertices) + byteCount),
      m_vertexCount(m_stride ? byteCount / m_stride : 0), m_primitiveCount(DX8::GetPrimitiveCount(type, m_vertexCount)),
      m_dynamic(dynamic), m_statistics(statistics)
{
    if (HRESULT result = CreateDeviceBuffer(); Com::Failed(result))
        throw static_cast<long>(result);
}

// Run from a destructor, this call reaches this class's OnLostDevice, which releases the vertex
// buffer.
CVertexBuffer::~CVertexBuffer() { OnLostDevice(); }

std::uint32_t CVertexBuffer::Usage() const { return m_dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY; }

HRESULT CVertexBuffer::CreateDeviceBuffer()
{
    // Nothing to hold (a road block without geometry): no device buffer, and nothing is drawn.
    if (m_buffer || m_vertices.empty())
        return D3D_OK;
    IDirect3DDevice8* device = m_device->GetD3DDevice();
    HRESULT result = device->CreateVertexBuffer(static_cast<std::uint32_t>(m_vertices.size()), Usage(), m_fvf,
                                                D3DPOOL_DEFAULT, &m_buffer);
    if (Com::Failed(result))
        return result;
    std::uint8_t* data = nullptr;
    if (Com::Succeeded(m_buffer->Lock(0, 0, &data, m_dynamic ? std::uint32_t{D3DLOCK_DISCARD} : 0u))) {
        std::memcpy(data, m_vertices.data(), m_vertices.size());
        m_buffer->Unlock();
    }
    return D3D_OK;
}

void CVertexBuffer::OnLostDevice()
{
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
}

// The result is dropped; a buffer that could not be rebuilt stays null, and DrawPrimitives skips
// it.
void CVertexBuffer::OnResetDevice() { CreateDeviceBuffer(); }

void CVertexBuffer::Draw()
{
    SetStreams();
    DrawPrimitives();
}

void CVertexBuffer::SetStreams()
{
    IDirect3DDevice8* device = m_device->GetD3DDevice();
    device->SetVertexShader(m_fvf);
    device->SetStreamSource(0, m_buffer, m_stride);
}

void CVertexBuffer::DrawPrimitives()
{
    if (!m_buffer)
        return;
    m_device->GetD3DDevice()->DrawPrimitive(m_type, 0, m_primitiveCount);
    // Without indices, each vertex also counts as an index.
    m_statistics->Vertices += static_cast<int>(m_vertexCount);
    m_statistics->Indices += static_cast<int>(m_vertexCount);
    m_statistics->Primitives += static_cast<int>(m_primitiveCount);
    m_statistics->DrawCalls += 1;
}

CIndexedVertexBuffer::CIndexedVertexBuffer(CDirect3DDevice* device, D3DPRIMITIVETYPE type, std::uint32_t fvf,
                                           const void* vertices, std::uint32_t byteCount, const std::uint16_t* indices,
                                           std::uint32_t indexCount, bool dynamic, DrawStatistics* statistics)
    : CVertexBuffer(device, type, fvf, vertices, byteCount, dynamic, statistics), m_indices(indices, indices + indexCount)
{
    // Indexed primitives are counted from the indices: 6 indices in a triangle list give 2,
    // whatever the vertex count.
    m_primitiveCount = DX8::GetPrimitiveCount(type, indexCount);
    if (HRESULT result = CreateDeviceIndices(); Com::Failed(result)) {
        // The vertex buffer made by the base constructor is released before the throw.
        CVertexBuffer::OnLostDevice();
        throw static_cast<long>(result);
    }
}

// Releases both buffers; the base destructor then finds them null.
CIndexedVertexBuffer::~CIndexedVertexBuffer() { OnLostDevice(); }

HRESULT CIndexedVertexBuffer::CreateDeviceIndices()
{
    if (m_indexBuffer || m_indices.empty())
        return D3D_OK;
    IDirect3DDevice8* device = m_device->GetD3DDevice();
    std::uint32_t bytes = static_cast<std::uint32_t>(m_indices.size() * sizeof(std::uint16_t));
    HRESULT result = device->CreateIndexBuffer(bytes, Usage(), D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_indexBuffer);
    if (Com::Failed(result))
        return result;
    std::uint8_t* data = nullptr;
    if (Com::Succeeded(m_indexBuffer->Lock(0, 0, &data, m_dynamic ? std::uint32_t{D3DLOCK_DISCARD} : 0u))) {
        std::memcpy(data, m_indices.data(), bytes);
        m_indexBuffer->Unlock();
    }
    return D3D_OK;
}

void CIndexedVertexBuffer::OnLostDevice()
{
    CVertexBuffer::OnLostDevice();
    if (m_indexBuffer) {
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
}

void CIndexedVertexBuffer::OnResetDevice()
{
    CVertexBuffer::OnResetDevice();
    CreateDeviceIndices();
}

void CIndexedVertexBuffer::SetStreams()
{
    CVertexBuffer::SetStreams();
    m_device->GetD3DDevice()->SetIndices(m_indexBuffer, 0);
}

void CIndexedVertexBuffer::DrawPrimitives()
{
    if (!m_buffer || !m_indexBuffer)
        return;
    // The whole vertex range from 0 is declared and drawing starts at index 0, with the base
    // vertex set to 0 in SetStreams.
    m_device->GetD3DDevice()->DrawIndexedPrimitive(m_type, 0, m_vertexCount, 0, m_primitiveCount);
    m_statistics->Vertices += static_cast<int>(m_vertexCount);
    m_statistics->Indices += static_cast<int>(m_indices.size());
    m_statistics->Primitives += static_cast<int>(m_primitiveCount);
    m_statistics->DrawCalls += 1;
}

} // namespace DX8
