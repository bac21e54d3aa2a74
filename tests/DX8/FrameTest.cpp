/*
 * Tests loading .x models into frame trees through the device wrapper, served by an in-memory
 * loader. Each CreateFrame call hands out a copy of a tree the wrapper keeps per file name. Copies
 * share the file's meshes, materials and textures but keep their own animation matrices and
 * visibility, and the kept tree goes once every copy is gone. The tests cover sibling order,
 * case-insensitive search, placements, extents, material subsets, texture replacement, error
 * reports, device reset and very long sibling lists.
 */
#include "DeviceFixture.h"
#include "BmpFixture.h"
#include "XModelFixture.h"
#include "Platform/XFile/XFileTestHelpers.h"

#include "DX8/Frame.h"
#include "DX8/Mesh.h"
#include "DX8/Texture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

using namespace DX8;
using XFile::XFrame;
using XFile::XModel;

namespace {

class FrameTest : public NullWrapperTest {
protected:
    // The loader is installed before any frame is requested.
    FrameTest() { wrapper->SetFileLoader(&files); }

    // Takes ownership of the copy; a null pointer means the load failed.
    std::unique_ptr<CFrame> Load(const char* name) { return std::unique_ptr<CFrame>(wrapper->CreateFrame(name)); }

    int DrawCalls(CFrame& root)
    {
        // The wrapper's BeginScene clears the statistics, so the count covers only this render.
        wrapper->BeginScene();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        root.Render(identity);
        // EndScene goes straight to the device, not through the wrapper.
        device->EndScene();
        return wrapper->GetDrawStatistics().DrawCalls;
    }

    MemoryFileLoader files;
};

// Root children A (with a child "Dup"), B and C (with a child "dup"), each with a box.
XModel Letters()
{
    XModel model;
    XFrame a{"A", Translation(1, 0, 0), {BoxMesh({0, 0, 0}, {1, 1, 1})}, {XFrame{"Dup", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1})}, {}}}};
    XFrame b{"B", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1})}, {}};
    // C's child "dup" has no mesh, so the model draws four boxes: A, Dup, B and C.
    XFrame c{"C", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1})}, {XFrame{"dup", std::nullopt, {}, {}}}};
    model.frames = {a, b, c};
    return model;
}

} // namespace

TEST_F(FrameTest, ChildrenComeInReverseFileOrderAndAreFoundWithoutCase)
{
    // Each pass's root is destroyed at the end of the loop body, so the kept tree goes and the
    // next pass really reads the binary form.
    for (auto encoding : {XFile::CXFileWriter::Encoding::Text, XFile::CXFileWriter::Encoding::Binary}) {
        files.Add("letters.x", Letters(), encoding);
        auto root = Load("letters.x");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetName(), "");
        // Frames come back in reverse file order: C first, then B, then A.
        CFrame* c = root->GetChild();
        ASSERT_TRUE(c && c->GetNext() && c->GetNext()->GetNext());
        CFrame* b = c->GetNext();
        CFrame* a = b->GetNext();
        EXPECT_EQ(c->GetName(), "C");
        EXPECT_EQ(b->GetName(), "B");
        EXPECT_EQ(a->GetName(), "A");
        EXPECT_EQ(a->GetNext(), nullptr);
        EXPECT_EQ(a->GetTransformMatrix()._41, 1.0f);
        EXPECT_EQ(root->FindFrame("b"), b);
        // Siblings (with their children) are searched before children: A's "Dup" wins over C's "dup".
        EXPECT_EQ(root->FindFrame("DUP"), a->GetChild());
        // A search from C also covers its siblings B and A, so A's Dup is found before C's own
        // child.
        EXPECT_EQ(c->FindFrame("dup"), a->GetChild());
        // A search starting at the frame itself finds that frame first.
        EXPECT_EQ(c->GetChild()->FindFrame("dup"), c->GetChild());
        EXPECT_EQ(root->FindFrame("nobody"), nullptr);
        // A child is placed by its parents' matrices: "Dup" sits where A's translation puts it.
        D3DXMATRIX identity, placement, forward;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixTranslation(&forward, 0, 0, 3);
        // A's animation matrix moves its child too: (1,0,0) from A's transform and (0,0,3) from
        // the animation put Dup at x 1 and z 3.
        a->SetAnimationMatrix(forward);
        ASSERT_TRUE(root->FindPlacement(a->GetChild(), identity, placement));
        EXPECT_EQ(placement._41, 1.0f);
        EXPECT_EQ(placement._43, 3.0f);
        ASSERT_TRUE(root->FindPlacement(b, identity, placement));
        EXPECT_EQ(placement._41, 0.0f);
        // A is neither a later sibling of C's child nor below it, so it cannot be placed from
        // there.
        EXPECT_FALSE(c->GetChild()->FindPlacement(a, identity, placement));
    }
}

TEST_F(FrameTest, CopiesShareTheFileAndMeshesButNotTheirMatrices)
{
    files.Add("letters.x", Letters());
    auto first = Load("letters.x");
    auto second = Load("letters.x");
    ASSERT_TRUE(first && second);
    // The second request is served from the kept tree without reading the file again.
    EXPECT_EQ(files.loads["letters.x"], 1);
    CFrame* b1 = first->FindFrame("B");
    CFrame* b2 = second->FindFrame("B");
    ASSERT_NE(b1, b2);
    // One material address means both copies hold the same mesh.
    EXPECT_EQ(&b1->GetMesh()->GetMaterial(0), &b2->GetMesh()->GetMaterial(0));
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 5, 0, 0);
    b1->SetAnimationMatrix(moved);
    b1->SetVisible(false);
    // Animation and visibility changed on the first copy leave the second untouched.
    EXPECT_TRUE(b2->IsVisible());
    EXPECT_EQ(b2->GetAnimationMatrix()._41, 0.0f);
    // Both copies gone: the listed tree goes too, and the next request loads the file again.
    first.reset();
    second.reset();
    auto third = Load("letters.x");
    // Only after both copies are gone does a request read the file again, so the count reaches 2.
    EXPECT_EQ(files.loads["letters.x"], 2);
}

TEST_F(FrameTest, CopiesStartFromTheFilesTransformsToTheBit)
{
    // A translation, an identity written in the file, one with a negative zero, and none.
    std::array<float, 16> negativeZero = Translation(0, 0, 0);
    // Element 12 is _41, the x translation, now a negative zero.
    negativeZero[12] = -0.0f;
    XModel model;
    model.frames = {XFrame{"T", Translation(1, 2, 3), {}, {}}, XFrame{"I", Translation(0, 0, 0), {}, {}},
                    XFrame{"Z", negativeZero, {}, {}}, XFrame{"N", std::nullopt, {}, {}}};
    files.Add("transforms.x", model);
    auto first = Load("transforms.x");
    ASSERT_TRUE(first);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 5, 0, 0);
    // Animation set on the first copy must not reach the transforms the second copy starts from.
    first->FindFrame("T")->SetAnimationMatrix(moved);
    first->FindFrame("I")->SetAnimationMatrix(moved);
    auto second = Load("transforms.x");
    ASSERT_TRUE(second);
    for (const char* name : {"T", "I", "Z", "N"}) {
        const D3DXMATRIX& a = first->FindFrame(name)->GetTransformMatrix();
        const D3DXMATRIX& b = second->FindFrame(name)->GetTransformMatrix();
        // A bytewise compare tells a negative zero from a positive one.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << name;
        EXPECT_EQ(second->FindFrame(name)->GetAnimationMatrix()._41, 0.0f) << name;
    }
    EXPECT_EQ(second->FindFrame("T")->GetTransformMatrix()._42, 2.0f);
    EXPECT_TRUE(std::signbit(second->FindFrame("Z")->GetTransformMatrix()._41));
}

TEST_F(FrameTest, AnInvisibleFrameHidesItsMeshAndChildrenButNotItsSiblings)
{
    files.Add("letters.x", Letters());
    auto root = Load("letters.x");
    ASSERT_TRUE(root);
    EXPECT_EQ(DrawCalls(*root), 4); // A, Dup, B, C
    root->FindFrame("A")->SetVisible(false);
    // Hiding A hides Dup too, leaving B and C.
    EXPECT_EQ(DrawCalls(*root), 2);
    root->FindFrame("A")->SetVisible(true);
    root->FindFrame("C")->SetVisible(false); // C is the first child; B and A follow it
    EXPECT_EQ(DrawCalls(*root), 3);
}

TEST_F(FrameTest, AFrameKeepsItsFirstMesh)
{
    XModel model;
    // Only the 1 by 2 by 3 box is kept; the 9 by 9 by 9 one is dropped.
    model.frames = {XFrame{"Two", std::nullopt, {BoxMesh({0, 0, 0}, {1, 2, 3}), BoxMesh({0, 0, 0}, {9, 9, 9})}, {}}};
    files.Add("two.x", model);
    auto root = Load("two.x");
    ASSERT_TRUE(root && root->GetChild() && root->GetChild()->GetMesh());
    const D3DXVECTOR3& extent = root->GetChild()->GetMesh()->GetExtent();
    EXPECT_EQ(extent, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(root->GetChild()->GetExtent(), D3DXVECTOR3(1, 2, 3));
}

TEST_F(FrameTest, ExtentsKeepTheirOldMeasures)
{
    // All y between -2 and -1: the maximum starts above zero, so the y extent is 2.
    XModel low;
    low.frames = {XFrame{"Low", std::nullopt, {BoxMesh({0, -2, 0}, {1, -1, 1})}, {}}};
    files.Add("low.x", low);
    auto lowRoot = Load("low.x");
    ASSERT_TRUE(lowRoot);
    // X and z run from 0 to 1, so both extents are 1.
    EXPECT_EQ(lowRoot->GetChild()->GetExtent(), D3DXVECTOR3(1, 2, 1));

    // The root's own transform (a top-level FrameTransformMatrix scaling by 2) counts twice, and
    // a grandchild is measured with the root's matrix, not with its parent's scaling by 3.
    XModel scaled;
    scaled.meshes = {BoxMesh({0, 0, 0}, {1, 1, 1})};
    XFrame near{"Near", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1})}, {}};
    // Far scales by 3 and holds a small box; Near, its child, holds a unit box.
    scaled.frames = {XFrame{"Far", std::array<float, 16>{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1},
                            {BoxMesh({0, 0, 0}, {0.1f, 0.1f, 0.1f})}, {near}}};
    std::string text = XFile::WriteXModel(scaled, XFile::CXFileWriter::Encoding::Text);
    // The matrix is appended as a top-level object after the written model and scales the root by
    // 2.
    files.files["scaled.x"] = text + "FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n";
    auto scaledRoot = Load("scaled.x");
    ASSERT_TRUE(scaledRoot);
    // A unit box measured through the root's factor of 2 taken twice gives 4 on each axis.
    EXPECT_EQ(scaledRoot->GetExtent(), D3DXVECTOR3(4, 4, 4));
}

TEST_F(FrameTest, MeshesHaveOneSubsetPerMaterialAndDrawOnlyThoseWithFaces)
{
    XFile::XMaterial red;
    red.faceColor = {1, 0, 0, 1};
    XFile::XMaterial unused;
    unused.faceColor = {0, 1, 0, 1};
    XFile::XMaterial blue;
    blue.faceColor = {0, 0, 1, 0.5f};
    XModel model;
    // Materials red, unused and blue with the side list {2, 2, 0}: sides 1 and 2 use blue, sides 3
    // to 6 use red.
    model.frames = {XFrame{"Box", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1}, {red, unused, blue}, {2, 2, 0})}, {}}};
    files.Add("box.x", model);
    auto root = Load("box.x");
    ASSERT_TRUE(root);
    CMesh* mesh = root->GetChild()->GetMesh();
    // One subset per material, the unused one included.
    ASSERT_EQ(mesh->GetSubsetCount(), 3u);
    EXPECT_EQ(mesh->GetAttributeRange(0).FaceCount, 8u); // sides 3 to 6 repeat the last entry
    EXPECT_EQ(mesh->GetAttributeRange(1).FaceCount, 0u);
    EXPECT_EQ(mesh->GetAttributeRange(2).FaceCount, 4u);
    const D3DMATERIAL8& material = mesh->GetMaterial(2);
    // The ambient colour is taken from the face colour, alpha included.
    EXPECT_EQ(material.Ambient.b, 1.0f);
    EXPECT_EQ(material.Ambient.a, 0.5f);
    // The unused material's subset has no faces and is not drawn, so two draw calls cover 8 + 4 =
    // 12 faces.
    EXPECT_EQ(DrawCalls(*root), 2);
    EXPECT_EQ(wrapper->GetDrawStatistics().Primitives, 12);
}

// Every face names a material the list lacks, so the mesh keeps no face: it loads and draws
// nothing, instead of copying from buffers that are not there.
TEST_F(FrameTest, AMeshLeftWithoutFacesLoadsAndDrawsNothing)
{
    // The face list names material 5, while the list holds one material.
    files.files["stray.x"] = "xof 0303txt 0032 Frame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"
                             " MeshMaterialList { 1; 1; 5;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } }";
    auto root = Load("stray.x");
    ASSERT_TRUE(root && root->GetChild());
    CMesh* mesh = root->GetChild()->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAttributeRange(0).FaceCount, 0u);
    EXPECT_TRUE(handler.errors.empty());
    EXPECT_EQ(DrawCalls(*root), 0);
}

TEST_F(FrameTest, DamagedFilesAreReportedWithTheirName)
{
    // broken.x ends before its frames close, reference.x uses a braced reference to another frame,
    // and compressed.x is only a header naming a compressed format.
    files.files["broken.x"] = "xof 0303txt 0032 Frame A { Frame B { }";
    files.files["reference.x"] = "xof 0303txt 0032 Frame A { } Frame B { { A } }";
    files.files["compressed.x"] = "xof 0303tzip0032";
    // Texture names that are numbers were once read as pointers to text.
    const char* crafted[] = {"texture-name-two-dwords.x", "texture-name-small-number.x", "texture-identity-renamed.x",
                             "mesh-of-another-shape.x"};
    for (const char* name : crafted) files.files[name] = XFileTest::XFileFixture(name);
    for (const char* name : {"broken.x", "reference.x", "compressed.x", "missing.x", crafted[0], crafted[1], crafted[2],
                             crafted[3]}) {
        handler.errors.clear();
        // Each failure gives no frame and exactly one report whose text is the file name;
        // missing.x is not in the loader at all.
        EXPECT_EQ(Load(name), nullptr) << name;
        ASSERT_EQ(handler.errors.size(), 1u) << name;
        EXPECT_EQ(handler.errors[0].text, name);
        EXPECT_TRUE(Com::Failed(handler.errors[0].code)) << name;
    }
    // A mesh that fails is reported as such; its frame stays, without a mesh.
    handler.errors.clear();
    // Face index 9 names a vertex beyond the three listed.
    files.files["badmesh.x"] = "xof 0303txt 0032 Frame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; } }";
    auto frame = Load("badmesh.x");
    ASSERT_TRUE(frame && frame->GetChild());
    EXPECT_EQ(frame->GetChild()->GetMesh(), nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    // The report names the mesh, not the file.
    EXPECT_EQ(handler.errors[0].text, "Mesh");
}

TEST_F(FrameTest, ReplacingATextureChangesEveryCopyOfTheModel)
{
    XFile::XMaterial road;
    road.textureFilename = "road_1-1.bmp";
    XModel model;
    // Material 0 has a texture and material 1 has none; the side list is {0, 1}.
    model.frames = {XFrame{"Crossing", std::nullopt, {BoxMesh({0, 0, 0}, {1, 1, 1}, {road, XFile::XMaterial{}}, {0, 1})}, {}}};
    files.Add("crossing.x", model);
    files.images["road_1-1.bmp"] = MakeBmp(4, 4, 24, [](int, int) { return 0x808080u; });
    files.images["Bitmap/road_2.bmp"] = MakeBmp(4, 4, 24, [](int, int) { return 0x404040u; });
    auto first = Load("crossing.x");
    auto second = Load("crossing.x");
    ASSERT_TRUE(first && second);
    // The mesh comes from the second copy, so changes made through the first show here only
    // because copies share meshes.
    CMesh* mesh = second->FindFrame("crossing")->GetMesh();
    ASSERT_TRUE(mesh->GetTexture(0));
    EXPECT_EQ(mesh->GetTexture(1), nullptr);
    D3DMATERIAL8 yellow{};
    yellow.Diffuse = {1, 1, 0, 1};

    // No material uses "nothing.bmp", so nothing changes: material 0 keeps its texture and its
    // blue of 1.
    first->ReplaceTexture("nothing.bmp", "Bitmap/road_2.bmp", &yellow);
    EXPECT_EQ(mesh->GetTexture(0)->GetFileName(), "road_1-1.bmp");
    EXPECT_EQ(mesh->GetMaterial(0).Diffuse.b, 1.0f);

    // A replacement that cannot be loaded leaves the old texture and material.
    first->ReplaceTexture("road_1-1.bmp", "missing.bmp", &yellow);
    EXPECT_EQ(mesh->GetTexture(0)->GetFileName(), "road_1-1.bmp");
    // The failed image load is reported once.
    EXPECT_EQ(handler.errors.size(), 1u);

    // The old name matches without regard to case. Only material 0 gets the new texture and
    // yellow, so its blue drops to 0 while material 1 keeps 1.
    first->ReplaceTexture("ROAD_1-1.BMP", "Bitmap/road_2.bmp", &yellow);
    EXPECT_EQ(mesh->GetTexture(0)->GetFileName(), "Bitmap/road_2.bmp");
    EXPECT_EQ(mesh->GetMaterial(0).Diffuse.b, 0.0f);
    EXPECT_EQ(mesh->GetMaterial(1).Diffuse.b, 1.0f);
}

TEST_F(FrameTest, AModelLetsGoOfItsDeviceBuffersAroundAReset)
{
    files.Add("letters.x", Letters());
    auto root = Load("letters.x");
    ASSERT_TRUE(root);
    // The loaded model holds resources in the device's default pool.
    EXPECT_GT(Hooks()->LiveDefaultPoolResources(), 0);
    // These must be given back before the device is reset.
    root->OnLostDevice();
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), 0);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    // Recreates them after the reset, after which the model draws its four boxes again.
    root->OnResetDevice();
    EXPECT_GT(Hooks()->LiveDefaultPoolResources(), 0);
    EXPECT_EQ(DrawCalls(*root), 4);
}

TEST_F(FrameTest, ALongListOfSiblingFramesIsWalkedWithoutExhaustingTheStack)
{
    // 150,000 empty frames side by side, in the binary form: about 1.4 MB.
    std::string bytes = "xof 0302bin 0032";
    // Appends a 16-bit value in host byte order.
    auto word = [&](std::uint16_t value) { bytes.append(reinterpret_cast<const char*>(&value), 2); };
    // Each pass appends one empty frame.
    for (int i = 0; i < 150000; ++i) {
        word(1);
        std::uint32_t length = 5;
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        bytes += "Frame";
        word(10);
        word(11);
    }
    files.files["siblings.x"] = bytes;
    auto root = Load("siblings.x");
    ASSERT_TRUE(root);
    EXPECT_TRUE(handler.errors.empty());
    EXPECT_EQ(root->FindFrame("nobody"), nullptr);
    EXPECT_EQ(DrawCalls(*root), 0);
    // The replacement walks all 150,000 siblings without finding the texture.
    root->ReplaceTexture("a.bmp", "b.bmp", nullptr);
    // What the device handed out is a copy of the listed tree.
    int count = 0;
    CFrame* last = nullptr;
    // Siblings are followed here with a loop over GetNext.
    for (CFrame* frame = root->GetChild(); frame; frame = frame->GetNext()) {
        ++count;
        last = frame;
    }
    EXPECT_EQ(count, 150000);
    // The bike looks up its meter's frame this way every frame.
    D3DXMATRIX parent, placement;
    D3DXMatrixTranslation(&parent, 0, 2, 0);
    // The last sibling has no transform of its own, so its placement is the parent's translation.
    EXPECT_TRUE(root->FindPlacement(last, parent, placement));
    EXPECT_EQ(placement._42, 2.0f);
    // A null target is never found.
    EXPECT_FALSE(root->FindPlacement(nullptr, parent, placement));
}
