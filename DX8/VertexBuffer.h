#pragma once
// Geometry kept twice: a copy in system memory and a device buffer in the default pool,
// released when the device is lost and rebuilt from the copy when it is reset.
#include "DX8/D3DObject.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Vertex.h"

#include <vector>

namespace DX8 {

class CVertexBuffer : public CD3DObject {
public:
    // A failing creation of the device buffer is thrown as a long.
    CVertexBuffer(CDirect3DDevice* device, D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                  std::uint32_t byteCount, bool dynamic, DrawStatistics* statistics);
    ~CVertexBuffer() override;

    void OnLostDevice() override;
    void OnResetDevice() override;
    virtual void Draw();
    virtual void SetStreams();
    virtual void DrawPrimitives();

    std::uint32_t GetVertexCount() const { return m_vertexCount; }
    std::uint32_t GetPrimitiveCount() const { return m_primitiveCount; }

protected:
    // Creates and fills the device buffer unless it exists; the failing result, or D3D_OK.
    HRESULT CreateDeviceBuffer();
    std::uint32_t Usage() const;

    D3DPRIMITIVETYPE m_type;
    std::uint32_t m_fvf;
    std::uint32_t m_stride;
    std::vector<std::uint8_t> m_vertices;
    std::uint32_t m_vertexCount;
    std::uint32_t m_primitiveCount;
    bool m_dynamic;
    IDirect3DVertexBuffer8* m_buffer = nullptr;
    DrawStatistics* m_statistics;
};

class CIndexedVertexBuffer : public CVertexBuffer {
public:
    CIndexedVertexBuffer(CDirect3DDevice* device, D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                         std::uint32_t byteCount, const std::uint16_t* indices, std::uint32_t indexCount, bool dynamic,
                         DrawStatistics* statistics);
    ~CIndexedVertexBuffer() override;

    void OnLostDevice() override;
    void OnResetDevice() override;
    void SetStreams() override;
    void DrawPrimitives() override;

    std::uint32_t GetIndexCount() const { return static_cast<std::uint32_t>(m_indices.size()); }

private:
    HRESULT CreateDeviceIndices();

    std::vector<std::uint16_t> m_indices;
    IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
};

// Screen-space vertices drawn straight from memory; the user fills GetVertices() before Draw.
template <class Vertex>
class CVertexBufferUP : public CD3DObject {
public:
    CVertexBufferUP(CDirect3DDevice* device, D3DPRIMITIVETYPE type, std::uint32_t vertexCount, DrawStatistics* statistics)
        : CD3DObject(device), m_type(type), m_vertices(vertexCount), m_statistics(statistics)
    {
    }

    void OnLostDevice() override {}
    void OnResetDevice() override {}

    virtual void Draw()
    {
        IDirect3DDevice8* device = m_device->GetD3DDevice();
        std::uint32_t count = static_cast<std::uint32_t>(m_vertices.size());
        std::uint32_t primitives = GetPrimitiveCount(m_type, count);
        device->SetVertexShader(Vertex::FVF);
        device->DrawPrimitiveUP(m_type, primitives, m_vertices.data(), sizeof(Vertex));
        m_statistics->Vertices += static_cast<int>(count);
        m_statistics->Indices += static_cast<int>(count);
        m_statistics->Primitives += static_cast<int>(primitives);
        m_statistics->DrawCalls += 1;
    }

    Vertex* GetVertices() { return m_vertices.data(); }
    std::uint32_t GetVertexCount() const { return static_cast<std::uint32_t>(m_vertices.size()); }

private:
    D3DPRIMITIVETYPE m_type;
    std::vector<Vertex> m_vertices;
    DrawStatistics* m_statistics;
};

} // namespace DX8
