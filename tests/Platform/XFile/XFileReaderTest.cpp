/*
 * Feeds X files to the reader and checks the results, mostly as trees of Summary values compared
 * as a whole. A text fixture and a binary twin, built token by token with Tokens, must read the
 * same. Other tests walk objects and references through the COM-style interfaces, check template
 * scoping and registration, and give damaged, out-of-range and deeply nested inputs their own
 * error codes. The last group reads files from the model writer back in all three encodings. Each
 * failure is checked by its HRESULT and by ReadAll returning no objects.
 */
#include "XFileTestHelpers.h"

#include "Platform/XFile/XModelWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace XFile;
using namespace XFileTest;

namespace {

// A tiny emitter of binary tokens, independent of the library's writer.
class Tokens {
public:
    // The default header selects binary tokens with 32-bit reals; everything after it is appended
    // in host byte order through Raw.
    explicit Tokens(const char* header = "xof 0302bin 0032") : bytes(header) {}
    Tokens& Word(std::uint16_t value) { return Raw(&value, 2); }
    Tokens& Dword(std::uint32_t value) { return Raw(&value, 4); }
    // Token 1, then a four-byte length, then the bytes with no terminator.
    Tokens& Name(std::string_view name) { Word(1).Dword(static_cast<std::uint32_t>(name.size())); bytes += name; return *this; }
    // Token 2, the length and the bytes, then a WORD of 20 as the terminator, the short form
    // compared against the DWORD form near the end.
    Tokens& String(std::string_view text) { Word(2).Dword(static_cast<std::uint32_t>(text.size())); bytes += text; return Word(20); }
    // Token 6 with its count, then each value as a DWORD.
    Tokens& Integers(std::initializer_list<std::uint32_t> values)
    {
        Word(6).Dword(static_cast<std::uint32_t>(values.size()));
        for (std::uint32_t value : values) Dword(value);
        return *this;
    }
    Tokens& Floats(std::initializer_list<float> values)
    {
        Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        for (float value : values) Raw(&value, 4);
        return *this;
    }
    // The same token 7 as Floats; only a header with 0064 tells the reader these reals are eight
    // bytes wide.
    Tokens& Doubles(std::initializer_list<double> values)
    {
        Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        for (double value : values) Raw(&value, 8);
        return *this;
    }
    // Token 5, then the GUID's fields in their struct order, 16 bytes in all.
    Tokens& Guid(const GUID& guid)
    {
        Word(5);
        Raw(&guid.data1, 4).Raw(&guid.data2, 2).Raw(&guid.data3, 2);
        return Raw(guid.data4, 8);
    }
    // Tokens 10 and 11 stand for the text form's braces.
    Tokens& Open() { return Word(10); }
    Tokens& Close() { return Word(11); }
    std::string bytes;

private:
    Tokens& Raw(const void* data, std::size_t size)
    {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
};

// The same identity that the text fixture writes inside the Body frame, so GetId can be compared
// with it.
constexpr GUID SomeId{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Nested frames, a mesh with normals, a top-level material referenced from the material
// list, an inline one with a texture, an identity inside a data object, comments.
const std::string TextFixture = R"(xof 0303txt 0032
// a comment
# another one
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
Frame Body {
  <12345678-9ABC-DEF0-0102-030405060708>
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2.5,-1,0,1;; }
  Frame Wheel-1 {
    Mesh {
      4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
      1; 4;0,1,2,3;;
      MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }
      MeshMaterialList {
        2; 1; 1;;
        { Red }
        Material { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { "tire.bmp"; } }
      }
    }
  }
}
)";

// Writes the same objects as TextFixture in the same order; the text comments have no binary
// counterpart. doubles chooses eight-byte reals and must agree with the float size in header.
std::string BinaryTwin(const char* header, bool doubles)
{
    Tokens t(header);
    // Floats takes floats, so for 32-bit output the lambda writes token 7 itself and narrows each
    // double.
    auto floats = [&](std::initializer_list<double> values) -> Tokens& {
        if (doubles) return t.Doubles(values);
        Tokens& same = t;
        same.Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        for (double value : values) {
            float single = static_cast<float>(value);
            same.bytes.append(reinterpret_cast<const char*>(&single), 4);
        }
        return same;
    };
    t.Name("Material").Name("Red").Open();
    // Red's 11 reals: four of colour, the power, three of specular and three of emissive, or 44
    // packed bytes as GetData later reports.
    floats({1, 0, 0, 1, 5, 0.5, 0.5, 0.5, 0, 0, 0});
    t.Close();
    t.Name("Frame").Name("Body").Open().Guid(SomeId);
    t.Name("FrameTransformMatrix").Open();
    floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5, -1, 0, 1});
    t.Close();
    t.Name("Frame").Name("Wheel-1").Open();
    t.Name("Mesh").Open().Integers({4});
    floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // The face count, the index count and the four indices form one integer list, although the
    // text separates them with semicolons.
    t.Integers({1, 4, 0, 1, 2, 3});
    t.Name("MeshNormals").Open().Integers({1});
    floats({0, 0, -1});
    t.Integers({1, 4, 0, 0, 0, 0}).Close();
    // Two materials, one face, and that face uses material 1.
    t.Name("MeshMaterialList").Open().Integers({2, 1, 1});
    // A name between braces is a reference to the top-level Red.
    t.Open().Name("Red").Close();
    t.Name("Material").Open();
    floats({0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    t.Name("TextureFilename").Open().String("tire.bmp").Close();
    // Closes the Material, MeshMaterialList, Mesh, Wheel-1 and Body in that order.
    t.Close().Close().Close().Close().Close();
    return t.bytes;
}

} // namespace

// The top level holds Red and Body; both binary forms, with 32-bit and with 64-bit reals, must
// give an identical tree.
TEST(XFileReader, TextAndBinaryTwinsReadTheSame)
{
    Com::HRESULT hr = 0;
    std::vector<Summary> text = ReadAll(TextFixture, &hr);
    ASSERT_EQ(hr, Com::S_OK);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(ReadAll(BinaryTwin("xof 0302bin 0032", false), &hr), text);
    EXPECT_EQ(hr, Com::S_OK);
    EXPECT_EQ(ReadAll(BinaryTwin("xof 0302bin 0064", true), &hr), text);
    EXPECT_EQ(hr, Com::S_OK);
}

TEST(XFileReader, TreeHasTypesNamesAndPackedData)
{
    std::vector<Summary> objects = ReadAll(TextFixture);
    ASSERT_EQ(objects.size(), 2u);
    // objects[0] is Red, the material declared before the frame.
    const Summary& body = objects[1];
    EXPECT_EQ(body.type, TID_D3DRMFrame);
    EXPECT_EQ(body.name, "Body");
    // The GUID is no child, so the children are the transform and Wheel-1.
    ASSERT_EQ(body.children.size(), 2u);
    const Summary& transform = body.children[0];
    EXPECT_EQ(transform.type, TID_D3DRMFrameTransformMatrix);
    // Sixteen four-byte floats; offsets 48 and 52 are elements 12 and 13, the 2.5 and -1 of the
    // last row.
    ASSERT_EQ(transform.data.size(), 64u);
    EXPECT_EQ(ValueAt<float>(transform.data, 48), 2.5f);
    EXPECT_EQ(ValueAt<float>(transform.data, 52), -1.0f);

    const Summary& wheel = body.children[1];
    EXPECT_EQ(wheel.name, "Wheel-1");
    const Summary& mesh = wheel.children.at(0);
    EXPECT_EQ(mesh.type, TID_D3DRMMesh);
    // A mesh written without a name reads with an empty one.
    EXPECT_EQ(mesh.name, "");
    // 4 vertices of 12 bytes, then a face count, then (count, 4 indices).
    ASSERT_EQ(mesh.data.size(), 4u + 48 + 4 + 20);
    EXPECT_EQ(ValueAt<std::uint32_t>(mesh.data, 0), 4u);
    // Offset 4 + 24 + 4 = 32 is the y of the third vertex, 1;1;0.
    EXPECT_EQ(ValueAt<float>(mesh.data, 4 + 12 * 2 + 4), 1.0f);
    // 52 = 4 + 48 is the face count, 56 the face's index count, and 72 = 60 + 12 its last index.
    EXPECT_EQ(ValueAt<std::uint32_t>(mesh.data, 52), 1u);
    EXPECT_EQ(ValueAt<std::uint32_t>(mesh.data, 56), 4u);
    EXPECT_EQ(ValueAt<std::uint32_t>(mesh.data, 72), 3u);

    // Index 1 because MeshNormals comes first.
    const Summary& materials = mesh.children.at(1);
    EXPECT_EQ(materials.type, TID_D3DRMMeshMaterialList);
    ASSERT_EQ(materials.children.size(), 2u);
    // A reference child carries the name it refers to rather than data.
    EXPECT_EQ(materials.children[0].reference, "Red");
    const Summary& texture = materials.children[1].children.at(0);
    EXPECT_EQ(std::string(texture.data.begin(), texture.data.end()), "tire.bmp");
}

TEST(XFileReader, ObjectIdentityAndReferenceResolution)
{
    auto file = StandardFile();
    ComPtr<IDirectXFileEnumObject> enumerator;
    // Open yields an enumerator over the top-level objects, here Red and then Body.
    ASSERT_EQ(Open(*file, TextFixture, enumerator), Com::S_OK);
    IDirectXFileData* raw = nullptr;
    ASSERT_EQ(enumerator->GetNextDataObject(&raw), Com::S_OK);
    ComPtr<IDirectXFileData> red(raw);
    ASSERT_EQ(enumerator->GetNextDataObject(&raw), Com::S_OK);
    ComPtr<IDirectXFileData> body(raw);
    // After the last object, the call returns NOMOREOBJECTS and sets the out pointer to null.
    EXPECT_EQ(enumerator->GetNextDataObject(&raw), DXFILEERR_NOMOREOBJECTS);
    EXPECT_EQ(raw, nullptr);

    GUID id{};
    body->GetId(&id);
    EXPECT_EQ(id, SomeId);

    // A name buffer too small is refused; the right size is reported.
    char shortBuffer[3];
    std::uint32_t length = sizeof shortBuffer;
    // Three bytes cannot hold "Body" and its terminator.
    EXPECT_EQ(body->GetName(shortBuffer, &length), DXFILEERR_BADVALUE);
    length = 0;
    // With no buffer, the call reports the size needed: four characters plus the terminator, 5.
    body->GetName(nullptr, &length);
    EXPECT_EQ(length, 5u);

    // Walk to the reference and resolve it.
    IDirectXFileObject* object = nullptr;
    // Body's first child is the transform matrix, released right away; the GUID is not returned as
    // an object.
    body->GetNextObject(&object);
    object->Release();
    body->GetNextObject(&object);
    ComPtr<IDirectXFileObject> wheelObject(object);
    void* asData = nullptr;
    // Children come back as IDirectXFileObject; their data side is reached through QueryInterface.
    ASSERT_EQ(wheelObject->QueryInterface(IID_IDirectXFileData, &asData), Com::S_OK);
    ComPtr<IDirectXFileData> wheel(static_cast<IDirectXFileData*>(asData));
    void* asReference = nullptr;
    // A data object does not answer to the reference interface.
    EXPECT_EQ(wheel->QueryInterface(IID_IDirectXFileDataReference, &asReference), Com::E_NOINTERFACE);
    wheel->GetNextObject(&object);
    ComPtr<IDirectXFileData> mesh(static_cast<IDirectXFileData*>(object)); // known data: first child of the wheel
    // The mesh's first child, MeshNormals, is dropped; the second is the material list.
    mesh->GetNextObject(&object);
    object->Release();
    mesh->GetNextObject(&object);
    ComPtr<IDirectXFileObject> listObject(object);
    listObject->QueryInterface(IID_IDirectXFileData, &asData);
    ComPtr<IDirectXFileData> list(static_cast<IDirectXFileData*>(asData));
    list->GetNextObject(&object);
    ComPtr<IDirectXFileObject> referenceObject(object);
    // The reference is the opposite case: it answers to the reference interface but not to the
    // data one.
    EXPECT_EQ(referenceObject->QueryInterface(IID_IDirectXFileData, &asData), Com::E_NOINTERFACE);
    ASSERT_EQ(referenceObject->QueryInterface(IID_IDirectXFileDataReference, &asReference), Com::S_OK);
    ComPtr<IDirectXFileDataReference> reference(static_cast<IDirectXFileDataReference*>(asReference));
    IDirectXFileData* resolved = nullptr;
    ASSERT_EQ(reference->Resolve(&resolved), Com::S_OK);
    ComPtr<IDirectXFileData> target(resolved);
    // Resolve finds the top-level Red material.
    EXPECT_EQ(NameOf(*target), "Red");
    const GUID* type = nullptr;
    target->GetType(&type);
    EXPECT_EQ(*type, TID_D3DRMMaterial);
    // The enumerator and every parent may go first: each object keeps the file alive.
    enumerator.reset();
    body.reset();
    list.reset();
    std::uint32_t size = 0;
    void* data = nullptr;
    ASSERT_EQ(target->GetData(nullptr, &size, &data), Com::S_OK);
    // Eleven four-byte reals, 44 bytes, still readable after the other objects are gone.
    EXPECT_EQ(size, 44u);
}

TEST(XFileReader, TemplatesDeclaredInAFileStayWithThatFile)
{
    // Grid declares h rows of w Pair cells; the data gives w = 2, h = 1, the cells (7, 0.25) and
    // (8, -1.5), then the label.
    const std::string withTemplate = R"(xof 0303txt 0064
template Pair { <11111111-2222-3333-4444-555555555555> WORD a; DOUBLE b; }
template Grid { <11111111-2222-3333-4444-555555555556> DWORD w; DWORD h; array Pair cells[h][w]; STRING label; }
Grid { 2; 1; 7; 0.25;, 8; -1.5;; "ラベル"; }
)";
    auto file = StandardFile();
    ComPtr<IDirectXFileEnumObject> enumerator;
    ASSERT_EQ(Open(*file, withTemplate, enumerator), Com::S_OK);
    IDirectXFileData* raw = nullptr;
    ASSERT_EQ(enumerator->GetNextDataObject(&raw), Com::S_OK);
    ComPtr<IDirectXFileData> grid(raw);
    std::uint32_t size = 0;
    void* bytes = nullptr;
    grid->GetData(nullptr, &size, &bytes);
    std::vector<unsigned char> data(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + size);
    // Packed without padding: two DWORDs, two cells of a two-byte WORD and an eight-byte DOUBLE,
    // then one pointer for the STRING.
    ASSERT_EQ(data.size(), 4u + 4 + 2 * (2 + 8) + sizeof(char*));
    // The first cell starts at 8, with its DOUBLE at 10; the second starts at 18, with its DOUBLE
    // at 20; the label's pointer sits at 28.
    EXPECT_EQ(ValueAt<std::uint16_t>(data, 8), 7u);
    EXPECT_EQ(ValueAt<double>(data, 10), 0.25);
    EXPECT_EQ(ValueAt<std::uint16_t>(data, 18), 8u);
    EXPECT_EQ(ValueAt<double>(data, 20), -1.5);
    EXPECT_STREQ(ValueAt<const char*>(data, 28), "ラベル");

    // The same interface does not know Grid in the next file.
    Com::HRESULT hr = 0;
    // This text declares no templates, and Grid is not standard, so it is unknown here.
    ReadAll("xof 0303txt 0032 Grid { 0; 0; \"\"; }", &hr);
    EXPECT_EQ(hr, DXFILEERR_NOTEMPLATE);
}

TEST(XFileReader, RegistersTheSkinningTemplatesAfterTheStandardOnes)
{
    auto file = StandardFile();
    // The skinning templates are added on top of the standard set, after which SkinWeights parses.
    EXPECT_EQ(file->RegisterTemplates(SkinTemplates.data(), static_cast<std::uint32_t>(SkinTemplates.size())), Com::S_OK);
    const std::string skin = "xof 0303txt 0032 SkinWeights { \"Bone\"; 2; 0, 1; 0.5, 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }";
    ComPtr<IDirectXFileEnumObject> enumerator;
    EXPECT_EQ(Open(*file, skin, enumerator), Com::S_OK);

    // Data objects have no place in a template registration.
    const std::string notTemplates = "xof 0303txt 0032 Header { 1; 0; 1; }";
    // A data object in the registered text is refused.
    EXPECT_EQ(file->RegisterTemplates(notTemplates.data(), static_cast<std::uint32_t>(notTemplates.size())),
              DXFILEERR_PARSEERROR);
}

TEST(XFileReader, DamagedFilesFailWithACode)
{
    const std::string goodBinary = BinaryTwin("xof 0302bin 0032", false);
    struct Case {
        const char* what;
        std::string bytes;
        Com::HRESULT expected;
    };
    // The header is checked first: no "xof" gives BADFILETYPE, and version, compression and float
    // size each have their own code. Structural mistakes give PARSEERROR. A count larger than the
    // values that follow gives BADARRAYSIZE: the Mesh claims 3 vertices and lists 2.
    const Case cases[] = {
        {"empty", "", DXFILEERR_BADFILETYPE},
        {"not an X file", "hello world, this is text", DXFILEERR_BADFILETYPE},
        {"unknown version", "xof 0102txt 0032", DXFILEERR_BADFILEVERSION},
        {"compressed", "xof 0303tzip0032", DXFILEERR_BADFILECOMPRESSIONTYPE},
        {"bad float size", "xof 0303txt 0016", DXFILEERR_BADFILEFLOATSIZE},
        {"unterminated brace", "xof 0303txt 0032 Frame A { Frame B { }", DXFILEERR_PARSEERROR},
        {"unknown template", "xof 0303txt 0032 Frame A { Wheel { 1; } }", DXFILEERR_NOTEMPLATE},
        {"array shorter than its count", "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;1;1;; 0;; }", DXFILEERR_BADARRAYSIZE},
        {"too many values", "xof 0303txt 0032 Header { 1; 0; 1; 5; }", DXFILEERR_PARSEERROR},
        {"string for a number", "xof 0303txt 0032 Header { \"1\"; 0; 1; }", DXFILEERR_PARSEERROR},
        {"unterminated string", "xof 0303txt 0032 TextureFilename { \"abc; }", DXFILEERR_PARSEERROR},
        {"bad reference", "xof 0303txt 0032 AnimationSet { Animation { { Nobody } } }", DXFILEERR_BADDATAREFERENCE},
        {"empty reference", "xof 0303txt 0032 Animation { { } }", DXFILEERR_BADDATAREFERENCE},
        {"bad guid", "xof 0303txt 0032 Frame { <1234> }", DXFILEERR_PARSEERROR},
        {"truncated binary", goodBinary.substr(0, goodBinary.size() - 7), DXFILEERR_BADFILE},
        {"truncated binary token", goodBinary.substr(0, goodBinary.size() - 1), DXFILEERR_BADFILE},
        {"huge binary list", Tokens().Name("Mesh").Open().Word(6).Dword(0xFFFFFFF0u).Dword(1).bytes, DXFILEERR_BADFILE},
        {"huge array count", Tokens().Name("Mesh").Open().Integers({0x7FFFFFFF, 1, 2}).bytes, DXFILEERR_BADARRAYSIZE},
        {"unknown binary token", Tokens().Word(99).bytes, DXFILEERR_PARSEERROR},
    };
    for (const Case& c : cases) {
        Com::HRESULT hr = Com::S_OK;
        // A failed read yields no objects at all, not the objects read before the fault.
        EXPECT_TRUE(ReadAll(c.bytes, &hr).empty()) << c.what;
        // Both sides are compared as unsigned 32-bit values, as in the later tables.
        EXPECT_EQ(static_cast<std::uint32_t>(hr), static_cast<std::uint32_t>(c.expected)) << c.what;
    }
}

TEST(XFileReader, DeepNestingIsRefusedRatherThanOverflowing)
{
    std::string deep = "xof 0303txt 0032 ";
    // 5000 Frames are opened and none is closed; the reader refuses the depth with BADOBJECT.
    for (int i = 0; i < 5000; ++i) deep += "Frame {";
    Com::HRESULT hr = Com::S_OK;
    ReadAll(deep, &hr);
    EXPECT_EQ(hr, DXFILEERR_BADOBJECT);
}

TEST(XModelWriter, WritesTheSameModelInAllThreeEncodings)
{
    // Four vertices, one quad and one triangle; each face corner points at the single normal.
    XMesh quad;
    quad.positions = {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1, 0.125f}, {0, 1, 0}};
    quad.faces = {{0, 1, 2, 3}, {0, 2, 1}};
    quad.normals = {{0, 0, -1}};
    quad.normalFaces = {{0, 0, 0, 0}, {0, 0, 0}};
    quad.textureCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    XMaterial shiny;
    shiny.faceColor = {0.25f, 0.5f, 0.75f, 1};
    shiny.power = 8;
    shiny.textureFilename = "Bitmap/shiny.bmp";
    quad.materials = {shiny, XMaterial{}};
    // The quad uses material 1, the default XMaterial, and the triangle uses shiny.
    quad.faceMaterials = {1, 0};
    // Root carries a transform that moves by 3, 4, 5 and the quad; Child has no transform.
    XFrame root{"Root", std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1}, {quad}, {}};
    root.children.push_back(XFrame{"Child", std::nullopt, {}, {}});
    XModel model;
    model.frames = {root};
    // One set, Walk, with an animation Turn on frame Child: a key list of type 0 with keys at
    // times 0 and 30, four values each.
    model.animationSets = {{"Walk", {{"Turn", "Child", {{0, {{0, {1, 0, 0, 0}}, {30, {0.5f, 0, 0.5f, 0}}}}}}}}};

    Com::HRESULT hr = 0;
    std::vector<Summary> text = ReadAll(WriteXModel(model, CXFileWriter::Encoding::Text), &hr);
    ASSERT_EQ(hr, Com::S_OK);
    ASSERT_EQ(text.size(), 2u);
    // The binary form, with and without the extra flag, must give the same tree as the text.
    EXPECT_EQ(ReadAll(WriteXModel(model, CXFileWriter::Encoding::Binary), &hr), text);
    EXPECT_EQ(ReadAll(WriteXModel(model, CXFileWriter::Encoding::Binary, true), &hr), text);

    const Summary& frame = text[0];
    EXPECT_EQ(frame.name, "Root");
    // The transform, the mesh and the child frame, in that order.
    ASSERT_EQ(frame.children.size(), 3u);
    EXPECT_EQ(frame.children[0].type, TID_D3DRMFrameTransformMatrix);
    EXPECT_EQ(frame.children[1].type, TID_D3DRMMesh);
    EXPECT_EQ(frame.children[2].name, "Child");
    const Summary& animation = text[1].children.at(0);
    EXPECT_EQ(animation.type, TID_D3DRMAnimation);
    EXPECT_EQ(animation.children.at(0).reference, "Child");
    const Summary& key = animation.children.at(1);
    EXPECT_EQ(key.type, TID_D3DRMAnimationKey);
    // type, count, then (time, value count, 4 values) twice.
    ASSERT_EQ(key.data.size(), 8u + 2 * 24);
    EXPECT_EQ(ValueAt<std::uint32_t>(key.data, 8 + 24), 30u);
    EXPECT_EQ(ValueAt<float>(key.data, 8 + 24 + 8), 0.5f);
}

TEST(XFileReader, EveryTruncationAndByteChangeIsHandled)
{
    // Under the sanitizers a read past the data or a runaway allocation shows here.
    auto file = StandardFile();
    // Counts the objects enumerated until the first call that does not return S_OK; the enumerator
    // may stay null when Open fails.
    auto topLevelCount = [&](const std::string& bytes, Com::HRESULT& hr) {
        ComPtr<IDirectXFileEnumObject> enumerator;
        hr = Open(*file, bytes, enumerator);
        std::size_t count = 0;
        IDirectXFileData* raw = nullptr;
        while (enumerator && enumerator->GetNextDataObject(&raw) == Com::S_OK) {
            raw->Release();
            ++count;
        }
        return count;
    };
    for (const std::string& bytes : {TextFixture, BinaryTwin("xof 0302bin 0032", false)}) {
        Com::HRESULT hr = Com::S_OK;
        const std::size_t whole = topLevelCount(bytes, hr);
        // Every prefix of the file is read, from empty to one byte short.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // A cut between top-level objects leaves a shorter file that is still sound.
            std::size_t read = topLevelCount(bytes.substr(0, length), hr);
            // Checked only for the binary twin, whose header has 'b' at byte 8: a prefix that
            // still opens must lose at least one top-level object.
            if (hr == Com::S_OK && bytes[8] == 'b') {
                EXPECT_LT(read, whole) << length;
            }
        }
        std::uint32_t seed = 12345;
        for (int round = 0; round < 3000; ++round) {
            // The well-known rand constants give a repeatable sequence of 3000 one-byte changes.
            seed = seed * 1103515245u + 12345u;
            std::string changed = bytes;
            // (seed >> 8) % (size - 16) + 16 keeps the change inside [16, size), past the 16-byte
            // header; the new byte is the seed's top eight bits, and only the read ending is
            // checked.
            changed[16 + (seed >> 8) % (bytes.size() - 16)] = static_cast<char>(seed >> 24);
            topLevelCount(changed, hr);
        }
    }
}

TEST(XFileReader, BinaryStringsEndWithAWordOrADwordTerminator)
{
    // The published form ends a string with a DWORD; ours writes a WORD. Both read alike.
    Com::HRESULT hr = 0;
    std::vector<Summary> wordForm = ReadAll(Tokens().Name("TextureFilename").Open().String("tire.bmp").Close().bytes, &hr);
    ASSERT_EQ(hr, Com::S_OK);
    // The fixture file holds the same object with a DWORD terminator.
    EXPECT_EQ(ReadAll(XFileFixture("string-dword-terminator.x"), &hr), wordForm);
    EXPECT_EQ(hr, Com::S_OK);
    ASSERT_EQ(wordForm.size(), 1u);
    EXPECT_EQ(std::string(wordForm[0].data.begin(), wordForm[0].data.end()), "tire.bmp");
}

TEST(XFileReader, NumbersOutsideTheirMembersRangeAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        Com::HRESULT expected;
    };
    // Text values are checked against their member's width: WORD to 65535, DWORD to 4294967295,
    // FLOAT up to about 3.4e38, and nothing past 64 bits. The binary case puts a real where a
    // DWORD count belongs. Negative values that fit the width are accepted, and so are reals whose
    // fraction is cut away.
    const Case cases[] = {
        {"huge real for a DWORD", "xof 0303txt 0032 Header { 1; 0; -1e300; }", DXFILEERR_PARSEERROR},
        {"integer above a WORD", "xof 0303txt 0032 Header { 65536; 0; 1; }", DXFILEERR_PARSEERROR},
        {"integer above a DWORD", "xof 0303txt 0032 Header { 1; 0; 4294967296; }", DXFILEERR_PARSEERROR},
        {"integer beyond 64 bits", "xof 0303txt 0032 Header { 1; 0; 99999999999999999999; }", DXFILEERR_PARSEERROR},
        {"real beyond a FLOAT", "xof 0303txt 0032 Vector { 1e39; 0; 0; }", DXFILEERR_PARSEERROR},
        {"binary real for a DWORD count", Tokens().Name("Header").Open().Integers({1, 0}).Floats({1.66e22f}).Close().bytes,
         DXFILEERR_PARSEERROR},
        {"either reading of the width", "xof 0303txt 0032 Header { -1; 65535; -2147483648; } Vector { -3.4e38; 0; 1e-50; }",
         Com::S_OK},
        {"a real for an integer is cut", "xof 0303txt 0032 Header { 2.75; 0; 4294967295.5; }", Com::S_OK},
    };
    for (const Case& c : cases) {
        Com::HRESULT hr = Com::S_OK;
        ReadAll(c.bytes, &hr);
        EXPECT_EQ(static_cast<std::uint32_t>(hr), static_cast<std::uint32_t>(c.expected)) << c.what;
    }
    // Reals are cut toward zero: 2.75 becomes WORD 2 at offset 0, and 4294967295.5 becomes
    // 0xFFFFFFFF in the DWORD at offset 4, after two WORDs.
    std::vector<Summary> cut = ReadAll("xof 0303txt 0032 Header { 2.75; 0; 4294967295.5; }");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(ValueAt<std::uint16_t>(cut[0].data, 0), 2u);
    EXPECT_EQ(ValueAt<std::uint32_t>(cut[0].data, 4), 0xFFFFFFFFu);
}

TEST(XFileReader, StandardTemplatesMayBeRepeatedButNotChanged)
{
    struct Case {
        const char* what;
        const char* declaration;
        Com::HRESULT expected;
    };
    // Each case redeclares a standard template. Only the unchanged layout passes; another member
    // type, identity, nested member template or array size gives PARSEERROR.
    const Case cases[] = {
        {"the same layout", "template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD a; WORD b; DWORD c; }",
         Com::S_OK},
        {"a number for the texture's name",
         "template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A3> DWORD filename; }", DXFILEERR_PARSEERROR},
        {"the texture's name with another identity",
         "template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A4> STRING filename; }", DXFILEERR_PARSEERROR},
        {"a changed member of a member", "template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3> DOUBLE u; DOUBLE v; }",
         DXFILEERR_PARSEERROR},
        {"an array of another size", "template Matrix4x4 { <F6F23F45-7686-11cf-8F52-0040333594A3> array FLOAT m[9]; }",
         DXFILEERR_PARSEERROR},
    };
    for (const Case& c : cases) {
        Com::HRESULT hr = Com::S_OK;
        ReadAll(std::string("xof 0303txt 0032 ") + c.declaration, &hr);
        EXPECT_EQ(static_cast<std::uint32_t>(hr), static_cast<std::uint32_t>(c.expected)) << c.what;
    }
}

TEST(XFileReader, PackedDataReportsTheTypeOfEveryValue)
{
    auto file = StandardFile();
    ComPtr<IDirectXFileEnumObject> enumerator;
    // MeshFaceWraps holds a count of 2 and then two pairs of flags.
    ASSERT_EQ(Open(*file, "xof 0303txt 0032 MeshFaceWraps { 2; 1;0;, 0;1;; } TextureFilename { \"a.bmp\"; }", enumerator),
              Com::S_OK);
    auto layoutOf = [&] {
        IDirectXFileData* raw = nullptr;
        enumerator->GetNextDataObject(&raw);
        ComPtr<IDirectXFileData> data(raw);
        std::uint32_t count = 0;
        const DataRun* runs = nullptr;
        EXPECT_EQ(data->GetDataLayout(&count, &runs), Com::S_OK);
        std::vector<std::pair<PrimitiveType, std::uint32_t>> layout;
        for (std::uint32_t i = 0; i < count; ++i) layout.emplace_back(runs[i].type, runs[i].count);
        return layout;
    };
    using Layout = std::vector<std::pair<PrimitiveType, std::uint32_t>>;
    // One DWORD, then the four flags reported together as a single Word run of 4.
    EXPECT_EQ(layoutOf(), (Layout{{PrimitiveType::Dword, 1}, {PrimitiveType::Word, 4}}));
    // A string member is reported as one String value.
    EXPECT_EQ(layoutOf(), (Layout{{PrimitiveType::String, 1}}));
}

TEST(XFileReader, HostileShapesEndInAnErrorWithoutExhaustingTheStack)
{
    // Each of these overflowed the stack.
    struct Case {
        const char* what;
        std::string bytes;
        Com::HRESULT expected;
    };
    // i goes into the first group, so each template gets its own identity.
    auto templateId = [](int i) {
        char id[64];
        std::snprintf(id, sizeof id, "<%08X-0000-4000-8000-000000000000>", static_cast<unsigned>(i));
        return std::string(id);
    };
    // Each T_i has one member of type T_{i-1}, 23000 levels deep, and the data object uses the
    // last one; the read must end in PARSEERROR.
    std::string chain = "xof 0303txt 0032 template T0 { " + templateId(0) + " DWORD a; }\n";
    for (int i = 1; i < 23000; ++i)
        chain += "template T" + std::to_string(i) + " { " + templateId(i) + " T" + std::to_string(i - 1) + " a; }\n";
    chain += "T22999 { 1; }";
    Tokens emptyLists;
    emptyLists.Name("Header").Open();
    // 200000 empty integer lists come before the Header's three values and count as no values, so
    // the read succeeds.
    for (int i = 0; i < 200000; ++i) emptyLists.Word(6).Dword(0);
    emptyLists.Integers({1, 0, 1}).Close();
    const Case cases[] = {
        {"a chain of template references", chain, DXFILEERR_PARSEERROR},
        {"many empty lists", emptyLists.bytes, Com::S_OK},
    };
    for (const Case& c : cases) {
        Com::HRESULT hr = Com::S_OK;
        ReadAll(c.bytes, &hr);
        EXPECT_EQ(static_cast<std::uint32_t>(hr), static_cast<std::uint32_t>(c.expected)) << c.what;
    }
}

TEST(XFileReader, CraftedFilesEndInTheReadersErrors)
{
    const std::pair<const char*, Com::HRESULT> cases[] = {
        {"huge-integer.x", DXFILEERR_PARSEERROR},
        {"texture-name-two-dwords.x", DXFILEERR_PARSEERROR},
        {"texture-name-small-number.x", DXFILEERR_PARSEERROR},
        {"texture-identity-renamed.x", DXFILEERR_PARSEERROR},
        {"mesh-of-another-shape.x", DXFILEERR_PARSEERROR},
        {"template-product.x", DXFILEERR_BADARRAYSIZE},
    };
    for (auto [name, expected] : cases) {
        std::string bytes = XFileFixture(name);
        // An empty result means the fixture file was not found; without this check the read would
        // fail with another code and mislead.
        ASSERT_FALSE(bytes.empty()) << name;
        Com::HRESULT hr = Com::S_OK;
        ReadAll(bytes, &hr);
        EXPECT_EQ(static_cast<std::uint32_t>(hr), static_cast<std::uint32_t>(expected)) << name;
    }
}

TEST(XFileReader, AReferenceByIdentityFindsTheFirstObjectInFileOrder)
{
    // Inner and Later share one identity; Inner comes first in file order because it is nested in
    // the first top-level object.
    const std::string text = R"(xof 0303txt 0032
Frame Outer { Frame Inner { <11111111-2222-3333-4444-555555555555> } }
Frame Later { <11111111-2222-3333-4444-555555555555> }
Animation { { <11111111-2222-3333-4444-555555555555> } }
)";
    Com::HRESULT hr = 0;
    std::vector<Summary> objects = ReadAll(text, &hr);
    ASSERT_EQ(hr, Com::S_OK);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[2].children.at(0).reference, "Inner");
    // An identity that no object carries gives BADDATAREFERENCE.
    ReadAll("xof 0303txt 0032 Animation { { <11111111-2222-3333-4444-555555555556> } }", &hr);
    EXPECT_EQ(hr, DXFILEERR_BADDATAREFERENCE);
}
