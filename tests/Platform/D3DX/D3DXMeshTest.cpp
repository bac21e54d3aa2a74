/*
 * Loads meshes from X-file data with D3DXLoadMeshFromXof on a device from the null Direct3D. The
 * tests check the mesh, adjacency and material buffers it returns, then the attribute table and
 * buffers after an in-place optimize. TwoMaterialModel writes a binary model with the XModel
 * writer, and the other tests pass X-file text directly. The fixture's Load opens the bytes, loads
 * only the first data object into the caller's CHeld holders, and keeps the file and enumerator
 * alive until the next load replaces them.
 */
#include "Platform/D3DX/D3DXMesh.h"

#include "Platform/COM/Held.h"
#include "Platform/XFile/XFileTestHelpers.h"
#include "Platform/XFile/XModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace XFileTest;

namespace {

// A quad and a triangle sharing an edge, in materials 1 and 0 (material 2 unused, textured).
std::string TwoMaterialModel()
{
    // The quad uses positions 0 to 3 and the triangle uses 1, 2 and 4, so they share the edge from
    // 1 to 2. The quad takes material 1 (green) and the triangle material 0 (red).
    XFile::XMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    mesh.faces = {{0, 3, 2, 1}, {1, 2, 4}};
    XFile::XMaterial red, green, textured;
    red.faceColor = {1, 0, 0, 1};
    red.power = 10;
    red.specular = {0.5f, 0.5f, 0.5f};
    green.faceColor = {0, 1, 0, 0.25f};
    textured.textureFilename = "Bitmap/sign.bmp";
    mesh.materials = {red, green, textured};
    mesh.faceMaterials = {1, 0};
    XFile::XModel model;
    model.meshes = {mesh};
    return XFile::WriteXModel(model, XFile::CXFileWriter::Encoding::Binary);
}

class D3DXMeshTest : public ::testing::Test {
protected:
    D3DXMeshTest()
    {
        direct3d = D3D8::CreateNullDirect3D();
        D3DPRESENT_PARAMETERS parameters{};
        parameters.Windowed = 1;
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device);
    }
    ~D3DXMeshTest() override
    {
        if (device) device->Release();
        direct3d->Release();
    }

    // The file is replaced on every call, so a second load in the same test starts from fresh
    // state. If opening fails, its code is returned before any mesh is loaded.
    Com::HRESULT Load(const std::string& bytes, Com::CHeld<ID3DXBuffer>& adjacency, Com::CHeld<ID3DXBuffer>& materials,
                      std::uint32_t& count, Com::CHeld<ID3DXMesh>& mesh)
    {
        file = StandardFile();
        Com::HRESULT hr = Open(*file, bytes, enumerator);
        if (hr != Com::S_OK) return hr;
        XFile::IDirectXFileData* raw = nullptr;
        enumerator->GetNextDataObject(&raw);
        // The ComPtr takes over the reference that GetNextDataObject handed out.
        ComPtr<XFile::IDirectXFileData> data(raw);
        return D3DXLoadMeshFromXof(data.get(), D3DXMESH_MANAGED, device, &adjacency.object, &materials.object, &count,
                                   &mesh.object);
    }

    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    ComPtr<XFile::IDirectXFile> file;
    ComPtr<XFile::IDirectXFileEnumObject> enumerator;
};

} // namespace

TEST_F(D3DXMeshTest, LoadsMaterialsAndSortsInPlace)
{
    Com::CHeld<ID3DXBuffer> adjacency, materials;
    Com::CHeld<ID3DXMesh> mesh;
    std::uint32_t count = 0;
    ASSERT_EQ(Load(TwoMaterialModel(), adjacency, materials, count, mesh), D3D_OK);
    // Positions only (D3DFVF_XYZ): the model has no normals or texture coordinates.
    EXPECT_EQ(mesh.object->GetFVF(), 0x002u);
    // Three faces: the quad is split into two triangles next to the original triangle.
    EXPECT_EQ(mesh.object->GetNumFaces(), 3u);
    // Three 32-bit neighbour entries per face, for three faces, gives 36 bytes.
    ASSERT_EQ(adjacency.object->GetBufferSize(), 3u * 3 * 4);
    // 0xFFFFFFFF marks an edge with no neighbouring face.
    EXPECT_EQ(static_cast<std::uint32_t*>(adjacency.object->GetBufferPointer())[0], 0xFFFFFFFFu);

    // The count includes the textured material, even though no face uses it.
    ASSERT_EQ(count, 3u);
    const auto* material = static_cast<const D3DXMATERIAL*>(materials.object->GetBufferPointer());
    EXPECT_EQ(material[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(material[0].MatD3D.Power, 10.0f);
    EXPECT_EQ(material[0].MatD3D.Specular.g, 0.5f);
    // The material list gives no ambient colour, so ambient stays zero.
    EXPECT_EQ(material[0].MatD3D.Ambient.r, 0.0f);
    EXPECT_EQ(material[0].pTextureFilename, nullptr);
    EXPECT_EQ(material[1].MatD3D.Diffuse.a, 0.25f);
    EXPECT_STREQ(material[2].pTextureFilename, "Bitmap/sign.bmp");

    // No table until the attribute sort.
    std::uint32_t ranges = 99;
    EXPECT_EQ(mesh.object->GetAttributeTable(nullptr, &ranges), D3D_OK);
    EXPECT_EQ(ranges, 0u);
    // The attribute sort builds the table, and it is given the adjacency from the load.
    ASSERT_EQ(mesh.object->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                           static_cast<std::uint32_t*>(adjacency.object->GetBufferPointer()), nullptr,
                                           nullptr, nullptr),
              D3D_OK);
    EXPECT_EQ(mesh.object->GetAttributeTable(nullptr, &ranges), D3D_OK);
    // There is one range per material. Material 2 has a range too, holding zero faces.
    ASSERT_EQ(ranges, 3u);
    D3DXATTRIBUTERANGE table[3];
    mesh.object->GetAttributeTable(table, &ranges);
    // The red triangle sorts first with its own three vertices. The quad's two faces follow from
    // face 1, using four vertices from vertex 3. That gives 7 vertices in all.
    EXPECT_EQ(table[0].FaceCount, 1u);
    EXPECT_EQ(table[0].VertexCount, 3u);
    EXPECT_EQ(table[1].FaceStart, 1u);
    EXPECT_EQ(table[1].VertexStart, 3u);
    EXPECT_EQ(table[1].VertexCount, 4u);
    EXPECT_EQ(table[2].FaceCount, 0u);
    EXPECT_EQ(mesh.object->GetNumVertices(), 7u);

    std::uint8_t* bytes = nullptr;
    // Indices are 16-bit. Index 3 opens the quad's first face and refers to vertex 3, which shows
    // the vertices were renumbered in attribute order.
    ASSERT_EQ(mesh.object->LockIndexBuffer(D3DLOCK_READONLY, &bytes), D3D_OK);
    std::uint16_t indices[9];
    std::memcpy(indices, bytes, sizeof indices);
    mesh.object->UnlockIndexBuffer();
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[3], 3u);
    ASSERT_EQ(mesh.object->LockVertexBuffer(D3DLOCK_READONLY, &bytes), D3D_OK);
    float first[3];
    std::memcpy(first, bytes, sizeof first);
    mesh.object->UnlockVertexBuffer();
    EXPECT_EQ(first[0], 1.0f); // the triangle's first corner, position 1
}

// Without a MeshMaterialList the loader reports no materials and returns an empty buffer. The
// attribute sort still makes one range, because every face has attribute 0.
TEST_F(D3DXMeshTest, AMeshWithoutMaterialsAndABrokenMesh)
{
    Com::CHeld<ID3DXBuffer> adjacency, materials;
    Com::CHeld<ID3DXMesh> mesh;
    std::uint32_t count = 7;
    ASSERT_EQ(Load("xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", adjacency, materials, count, mesh),
              D3D_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(materials.object->GetBufferSize(), 0u);
    mesh.object->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
    std::uint32_t ranges = 0;
    mesh.object->GetAttributeTable(nullptr, &ranges);
    EXPECT_EQ(ranges, 1u);

    Com::CHeld<ID3DXBuffer> adjacency2, materials2;
    Com::CHeld<ID3DXMesh> broken;
    // Index 7 points past the three positions, so the load fails and leaves both outputs null.
    EXPECT_EQ(Load("xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }", adjacency2, materials2, count, broken),
              Com::E_FAIL);
    EXPECT_EQ(broken.object, nullptr);
    EXPECT_EQ(materials2.object, nullptr);
}

// Every face names a material the list does not have, so all are dropped: the mesh is empty
// and so are its buffers, which must be made without touching memory that is not there.
TEST_F(D3DXMeshTest, AMeshWhoseEveryFaceHasAStrayMaterialLoadsEmpty)
{
    Com::CHeld<ID3DXBuffer> adjacency, materials;
    Com::CHeld<ID3DXMesh> mesh;
    std::uint32_t count = 7;
    // One material, one face, and that face names material 5.
    ASSERT_EQ(Load("xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"
                   " MeshMaterialList { 1; 1; 5;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
                   adjacency, materials, count, mesh),
              D3D_OK);
    EXPECT_EQ(mesh.object->GetNumFaces(), 0u);
    EXPECT_EQ(adjacency.object->GetBufferSize(), 0u);
    // The count still reports the one material that was listed.
    EXPECT_EQ(count, 1u);
}
