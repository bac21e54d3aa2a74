/*
 * Tests for turning a mesh source into Direct3D-style vertex and index buffers and for reading
 * that source out of X-file data objects. BuildXMesh fan-triangulates polygon faces, gives each
 * face corner its own vertex record and picks the vertex format from the optional children.
 * SortByAttribute then groups triangles by material into attribute ranges. ReadXMeshSource fills
 * an XMeshSource from a mesh data object, tested on files written in text and binary encoding, on
 * a hand-written text file and on a fake object whose declared value types are chosen by each
 * case. The helpers build the inputs and run build and sort in that order.
 */
#include "Platform/D3DX/XMeshBuilder.h"

#include "Platform/XFile/XFileTestHelpers.h"
#include "Platform/XFile/XModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace D3DX;
using namespace XFileTest;

namespace {

// Copies the first 12 bytes of the vertex record, three floats, found at vertex * stride. Position
// leads every layout these tests check; the normal follows at offset 12.
std::array<float, 3> PositionOf(const XMeshData& mesh, std::uint32_t vertex)
{
    std::array<float, 3> position;
    std::memcpy(position.data(), mesh.vertices.data() + vertex * mesh.stride, 12);
    return position;
}

// A unit square in the z = 0 plane with a single four-cornered face and no normals, coordinates,
// colours or materials.
XMeshSource Quad()
{
    XMeshSource quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.faces = {{0, 1, 2, 3}};
    return quad;
}

// A unit cube with one normal per side, as exporters write it.
XMeshSource Cube()
{
    XMeshSource cube;
    // Bits 0, 1 and 2 of i give x, y and z, so corner 6 is (0, 1, 1).
    for (int i = 0; i < 8; ++i) cube.positions.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    cube.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    cube.hasNormals = true;
    cube.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // normalFaces runs parallel to faces: all four corners of side s use normal s.
    for (std::uint32_t side = 0; side < 6; ++side) cube.normalFaces.push_back({side, side, side, side});
    return cube;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed step is recorded, and the mesh is still returned.
XMeshData Built(const XMeshSource& source)
{
    XMeshData mesh;
    EXPECT_EQ(BuildXMesh(source, mesh), Com::S_OK);
    EXPECT_EQ(SortByAttribute(mesh), Com::S_OK);
    return mesh;
}

} // namespace

TEST(XMeshBuilder, FanTriangulatesPolygons)
{
    XMeshSource pentagon = Quad();
    pentagon.positions.push_back({0.5f, 1.5f, 0});
    // The fan from the first corner of 0,1,2,4,3 gives (0,1,2), (0,2,4) and (0,4,3). Corners
    // become vertices in face order, so index 3 is position 4. The two-corner face adds no
    // triangle, which leaves three triangles over five vertices.
    pentagon.faces = {{0, 1, 2, 4, 3}, {0, 1}};
    XMeshData mesh = Built(pentagon);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(mesh.vertexCount, 5u);
    EXPECT_EQ(PositionOf(mesh, 3), (std::array<float, 3>{0.5f, 1.5f, 0}));
    // With no materials, all faces fall into one range.
    ASSERT_EQ(mesh.attributeTable.size(), 1u);
    EXPECT_EQ(mesh.attributeTable[0].FaceCount, 3u);
    EXPECT_EQ(mesh.attributeTable[0].VertexCount, 5u);
}

TEST(XMeshBuilder, VertexFormatFollowsTheChildren)
{
    struct Case {
        const char* what;
        bool normals, coords, colors;
        std::uint32_t fvf, stride;
    };
    // The expected codes are Direct3D FVF bits: 0x002 for position, 0x010 for normal, 0x040 for
    // diffuse colour and 0x100 for one texture coordinate set. The strides grow by 12, 8 and 4
    // bytes for those parts, for example 12 + 12 + 8 + 4 = 36.
    const Case cases[] = {
        {"positions only", false, false, false, 0x002, 12},
        {"normals", true, false, false, 0x012, 24},
        {"normals and coordinates", true, true, false, 0x112, 32},
        {"everything", true, true, true, 0x152, 36},
        {"colours only", false, false, true, 0x042, 16},
    };
    for (const Case& c : cases) {
        XMeshSource quad = Quad();
        if (c.normals) {
            quad.hasNormals = true;
            quad.normals.assign(4, {0, 0, -1});
        }
        // There are only three coordinates for four positions, yet the case still expects
        // coordinates in the format and four vertices.
        if (c.coords) quad.textureCoords = {{0, 0}, {1, 0}, {1, 1}};
        if (c.colors) {
            quad.hasColors = true;
            quad.colors.assign(4, 0xFF336699u);
        }
        XMeshData mesh = Built(quad);
        EXPECT_EQ(mesh.fvf, c.fvf) << c.what;
        EXPECT_EQ(mesh.stride, c.stride) << c.what;
        // One vertex record per corner, for example 4 * 36 = 144 bytes.
        EXPECT_EQ(mesh.vertices.size(), 4u * c.stride) << c.what;
    }
}

TEST(XMeshBuilder, SplitsVerticesWhereNormalsDiffer)
{
    // The eight positions split into 6 sides * 4 corners = 24 vertices, because each side's normal
    // differs. Six quads give 12 triangles, which is 36 indices.
    XMeshData mesh = Built(Cube());
    EXPECT_EQ(mesh.vertexCount, 24u);
    EXPECT_EQ(mesh.indices.size(), 36u);
    // Every corner of the first side carries that side's normal.
    for (int k = 0; k < 6; ++k) {
        float normal[3];
        // The first six indices are side 0's two triangles, and their normal lies right after the
        // position.
        std::memcpy(normal, mesh.vertices.data() + mesh.indices[k] * mesh.stride + 12, 12);
        EXPECT_EQ(normal[2], -1.0f);
    }
}

TEST(XMeshBuilder, OneRangePerMaterialInMaterialOrder)
{
    XMeshSource cube = Cube();
    cube.materials.resize(4);
    cube.materials[2].textureFilename = "wood.bmp";
    // Sides alternate between materials 2 and 0; material 1 has no faces; 3 is never used;
    // the list is short, so the last sides take its last entry (0).
    cube.faceMaterials = {2, 0, 2, 0};
    // Material 0 gets sides 1, 3, 4 and 5, which is 8 triangles and 16 vertices. Material 2 gets
    // sides 0 and 2, which is 4 triangles and 8 vertices. Every material has a range, even with no
    // faces, and each start is the running total of the counts before it.
    XMeshData mesh = Built(cube);
    ASSERT_EQ(mesh.attributeTable.size(), 4u);
    // Columns: AttribId, FaceStart, FaceCount, VertexStart, VertexCount.
    const std::uint32_t expected[4][5] = {{0, 0, 8, 0, 16}, {1, 8, 0, 16, 0}, {2, 8, 4, 16, 8}, {3, 12, 0, 24, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const AttributeRange& range = mesh.attributeTable[i];
        EXPECT_EQ((std::array<std::uint32_t, 5>{range.AttribId, range.FaceStart, range.FaceCount, range.VertexStart,
                                                 range.VertexCount}),
                  (std::array<std::uint32_t, 5>{expected[i][0], expected[i][1], expected[i][2], expected[i][3], expected[i][4]}))
            << "range " << i;
        for (std::uint32_t face = range.FaceStart; face < range.FaceStart + range.FaceCount; ++face) {
            // After sorting, the attribute of each triangle equals its range's material.
            EXPECT_EQ(mesh.attributes[face], i);
            for (int k = 0; k < 3; ++k) {
                // Each triangle may only index vertices inside its own range's block.
                EXPECT_GE(mesh.indices[face * 3 + k], range.VertexStart);
                EXPECT_LT(mesh.indices[face * 3 + k], range.VertexStart + range.VertexCount);
            }
        }
    }
    EXPECT_EQ(mesh.materials[2].textureFilename, "wood.bmp");
}

TEST(XMeshBuilder, SharedVerticesAreDuplicatedPerRangeAndStrayMaterialsDropped)
{
    XMeshSource quads = Quad();
    quads.positions.push_back({2, 0, 0});
    quads.positions.push_back({2, 1, 0});
    // The middle edge (1, 2) is shared by both materials; the third face names material 7.
    quads.faces = {{0, 1, 2, 3}, {1, 4, 5, 2}, {0, 1, 2}};
    quads.materials.resize(2);
    quads.faceMaterials = {1, 0, 7};
    XMeshData mesh = Built(quads);
    // Two quads give four triangles. The triangle naming material 7, which is past the two
    // materials, contributes nothing.
    EXPECT_EQ(mesh.attributes.size(), 4u);
    // Each range holds its own copies of the shared corners, so 4 + 4 vertices rather than 6
    // positions.
    EXPECT_EQ(mesh.vertexCount, 8u);
    ASSERT_EQ(mesh.attributeTable.size(), 2u);
    EXPECT_EQ(mesh.attributeTable[0].VertexCount, 4u);
    EXPECT_EQ(mesh.attributeTable[1].VertexStart, 4u);
    // Material 0's range was the second quad: its first vertex is position 1.
    EXPECT_EQ(PositionOf(mesh, 0), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(PositionOf(mesh, 4), (std::array<float, 3>{0, 0, 0}));
}

// Each input must be refused with E_FAIL, and BuildXMesh keeps no state between calls, so one
// output mesh is reused.
TEST(XMeshBuilder, RefusesBadIndicesAndTooManyVertices)
{
    XMeshData mesh;
    XMeshSource badPosition = Quad();
    // Index 9 lies past the four positions.
    badPosition.faces = {{0, 1, 9}};
    EXPECT_EQ(BuildXMesh(badPosition, mesh), Com::E_FAIL);

    XMeshSource badNormal = Cube();
    // Normal 99 lies past the six normals.
    badNormal.normalFaces[3] = {0, 0, 99, 0};
    EXPECT_EQ(BuildXMesh(badNormal, mesh), Com::E_FAIL);

    XMeshSource mismatched = Cube();
    // Five normal faces against six faces.
    mismatched.normalFaces.pop_back();
    EXPECT_EQ(BuildXMesh(mismatched, mesh), Com::E_FAIL);

    XMeshSource big;
    // 66000 distinct vertices cannot all be addressed by 16-bit indices, whose largest value is
    // 65535.
    for (std::uint32_t i = 0; i < 66000; ++i) big.positions.push_back({float(i), 0, 0});
    for (std::uint32_t i = 0; i + 2 < 66000; i += 3) big.faces.push_back({i, i + 1, i + 2});
    EXPECT_EQ(BuildXMesh(big, mesh), Com::E_FAIL);
}

TEST(XMeshReader, ReadsTheMeshAndItsChildrenFromAnXFile)
{
    XFile::XMesh written;
    written.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // A quad and a triangle, with normal faces of matching corner counts.
    written.faces = {{0, 1, 2, 3}, {0, 2, 1}};
    written.normals = {{0, 0, -1}, {0, 0, 1}};
    written.normalFaces = {{0, 0, 0, 0}, {1, 1, 1}};
    written.textureCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    XFile::XMaterial red;
    red.faceColor = {1, 0, 0, 0.5f};
    red.power = 4;
    red.specular = {0.25f, 0.25f, 0.25f};
    red.textureFilename = "Bitmap/road_1-1.bmp";
    written.materials = {red, XFile::XMaterial{}};
    // Only one face-material entry is written, and it must read back unchanged.
    written.faceMaterials = {1};
    XFile::XModel model;
    model.meshes = {written};
    // The same model must round-trip through both encodings with identical results.
    for (auto encoding : {XFile::CXFileWriter::Encoding::Text, XFile::CXFileWriter::Encoding::Binary}) {
        auto file = StandardFile();
        ComPtr<XFile::IDirectXFileEnumObject> enumerator;
        ASSERT_EQ(Open(*file, XFile::WriteXModel(model, encoding), enumerator), Com::S_OK);
        XFile::IDirectXFileData* raw = nullptr;
        ASSERT_EQ(enumerator->GetNextDataObject(&raw), Com::S_OK);
        ComPtr<XFile::IDirectXFileData> meshObject(raw);
        XMeshSource source;
        ASSERT_EQ(ReadXMeshSource(*meshObject, source), Com::S_OK);
        EXPECT_EQ(source.positions, written.positions);
        EXPECT_EQ(source.faces, written.faces);
        EXPECT_TRUE(source.hasNormals);
        EXPECT_EQ(source.normals, written.normals);
        EXPECT_EQ(source.normalFaces, written.normalFaces);
        EXPECT_EQ(source.textureCoords, written.textureCoords);
        EXPECT_EQ(source.faceMaterials, written.faceMaterials);
        ASSERT_EQ(source.materials.size(), 2u);
        // The written faceColor is read back as the material's diffuse colour.
        EXPECT_EQ(source.materials[0].diffuse, red.faceColor);
        EXPECT_EQ(source.materials[0].power, 4.0f);
        EXPECT_EQ(source.materials[0].specular, red.specular);
        EXPECT_EQ(source.materials[0].textureFilename, "Bitmap/road_1-1.bmp");
        // The default material carries no texture name.
        EXPECT_EQ(source.materials[1].textureFilename, "");
    }
}

TEST(XMeshReader, ReferencedMaterialsVertexColoursAndMissingMaterials)
{
    // The mesh's material list names three materials but supplies only a reference to the
    // top-level Blue. Its colour list has two entries, one for vertex 9 of a three-vertex mesh.
    const std::string text = R"(xof 0303txt 0032
Material Blue { 0;0;1;1;; 2; 0;0;0;; 0;0;0;; }
Mesh {
  3; 0;0;0;, 1;0;0;, 0;1;0;;
  1; 3;0,1,2;;
  MeshVertexColors { 2; 0; 1;0;0;1;;, 9; 0;1;0;1;;; }
  MeshMaterialList { 3; 1; 0;; { Blue } }
}
)";
    auto file = StandardFile();
    ComPtr<XFile::IDirectXFileEnumObject> enumerator;
    ASSERT_EQ(Open(*file, text, enumerator), Com::S_OK);
    XFile::IDirectXFileData* raw = nullptr;
    // The first data object is the top-level Material. It is released, and the mesh is taken from
    // the second call.
    enumerator->GetNextDataObject(&raw);
    raw->Release();
    ASSERT_EQ(enumerator->GetNextDataObject(&raw), Com::S_OK);
    ComPtr<XFile::IDirectXFileData> meshObject(raw);
    XMeshSource source;
    ASSERT_EQ(ReadXMeshSource(*meshObject, source), Com::S_OK);
    ASSERT_EQ(source.materials.size(), 3u);
    EXPECT_EQ(source.materials[0].diffuse, (std::array<float, 4>{0, 0, 1, 1}));
    // The materials the list does not supply are filled in as opaque white.
    EXPECT_EQ(source.materials[2].diffuse, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(source.hasColors);
    // An entry for a vertex that does not exist is ignored; vertices without one stay white.
    EXPECT_EQ(source.colors, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

namespace {

// A mesh object whose values come with whatever types the test declares for them.
class DeclaredData final : public XFile::IDirectXFileData {
public:
    // A fake mesh object that hands out fixed bytes and a fixed run layout. AddRef and Release do
    // no counting, so it can live on the stack. It has no name, a zero id, the mesh type and no
    // children.
    DeclaredData(std::vector<unsigned char> data, std::vector<XFile::DataRun> layout)
        : m_data(std::move(data)), m_layout(std::move(layout))
    {
    }
    Com::HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
    Com::ULONG AddRef() override { return 1; }
    Com::ULONG Release() override { return 1; }
    Com::HRESULT GetName(char*, std::uint32_t* length) override
    {
        *length = 0;
        return Com::S_OK;
    }
    Com::HRESULT GetId(XFile::GUID* id) override
    {
        *id = {};
        return Com::S_OK;
    }
    Com::HRESULT GetData(const char*, std::uint32_t* size, void** data) override
    {
        *size = static_cast<std::uint32_t>(m_data.size());
        *data = m_data.data();
        return Com::S_OK;
    }
    Com::HRESULT GetDataLayout(std::uint32_t* runCount, const XFile::DataRun** runs) override
    {
        *runCount = static_cast<std::uint32_t>(m_layout.size());
        *runs = m_layout.data();
        return Com::S_OK;
    }
    Com::HRESULT GetType(const XFile::GUID** type) override
    {
        *type = &XFile::TID_D3DRMMesh;
        return Com::S_OK;
    }
    Com::HRESULT GetNextObject(XFile::IDirectXFileObject** child) override
    {
        *child = nullptr;
        return XFile::DXFILEERR_NOMOREOBJECTS;
    }

private:
    std::vector<unsigned char> m_data;
    std::vector<XFile::DataRun> m_layout;
};

} // namespace

// The 20 bytes are a 4-byte vertex count, 12 bytes of zero floats and a 4-byte face count of zero.
TEST(XMeshReader, ValuesAreTakenOnlyAsTheTypesTheirTemplateDeclares)
{
    // One vertex and no faces: a count, three floats, a count.
    std::vector<unsigned char> bytes(20, 0);
    // Makes the leading vertex count 1 on a little-endian host.
    bytes[0] = 1;
    using XFile::PrimitiveType;
    struct Case {
        const char* what;
        std::vector<XFile::DataRun> layout;
        Com::HRESULT expected;
    };
    // Every layout describes the same bytes. Only the first matches count, three floats, count, so
    // only it may succeed. The last covers 16 of the 20 bytes and leaves the face count
    // undeclared.
    const Case cases[] = {
        {"as declared", {{PrimitiveType::Dword, 1}, {PrimitiveType::Float, 3}, {PrimitiveType::Dword, 1}}, Com::S_OK},
        {"numbers where floats belong", {{PrimitiveType::Dword, 5}}, Com::E_FAIL},
        {"a float where a count belongs", {{PrimitiveType::Dword, 1}, {PrimitiveType::Float, 4}}, Com::E_FAIL},
        {"a pointer where a count belongs", {{PrimitiveType::String, 1}, {PrimitiveType::Float, 3}}, Com::E_FAIL},
        {"fewer values declared than read", {{PrimitiveType::Dword, 1}, {PrimitiveType::Float, 3}}, Com::E_FAIL},
    };
    for (const Case& c : cases) {
        DeclaredData mesh(bytes, c.layout);
        XMeshSource source;
        EXPECT_EQ(ReadXMeshSource(mesh, source), c.expected) << c.what;
    }
}
