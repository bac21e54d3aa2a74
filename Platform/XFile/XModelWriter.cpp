/*
 * Turns an XModel into an X file through CXFileWriter. Members are written in the order the
 * standard templates declare them. Top-level meshes come first, then frames (recursively, each
 * with its meshes and then its child frames), then animation sets. In text, each array element
 * ends with "," and the last with ";". A nested structure such as a colour is closed with an extra
 * Separator(';'). These separators are dropped in binary, where the writer groups values into
 * counted lists instead. Optional children (normals, texture coordinates, material lists, texture
 * filenames and transforms) are written only when their data is present.
 */
#include "Platform/XFile/XModelWriter.h"

namespace XFile {
namespace {

// Arrays in text: elements end with ",", the last with ";" (then the member's own ";").
char ElementEnd(std::size_t index, std::size_t count) { return index + 1 < count ? ',' : ';'; }

// Writes a DWORD count, then three floats per vector. Text example for two vectors: "2;" "1;2;3;,"
// "4;5;6;;".
void WriteVectors(CXFileWriter& out, const std::vector<std::array<float, 3>>& vectors)
{
    out.Integer(static_cast<std::uint32_t>(vectors.size()));
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        for (float value : vectors[i]) out.Float(value);
        out.Separator(ElementEnd(i, vectors.size()));
    }
    // With no elements, a lone ';' takes the place of the array's closing separator.
    if (vectors.empty()) out.Separator(';');
}

// Each face is a MeshFace: an index count, then the indices. For example, face {0,1,2} as the
// first of several faces becomes "3;0,1,2;,".
void WriteFaces(CXFileWriter& out, const std::vector<std::vector<std::uint32_t>>& faces)
{
    out.Integer(static_cast<std::uint32_t>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        out.Integer(static_cast<std::uint32_t>(faces[i].size()));
        for (std::size_t k = 0; k < faces[i].size(); ++k) out.Integer(faces[i][k], ElementEnd(k, faces[i].size()));
        out.Separator(ElementEnd(i, faces.size()));
    }
    if (faces.empty()) out.Separator(';');
}

void WriteMaterial(CXFileWriter& out, const XMaterial& material)
{
    // Written inline and unnamed, as a child of the MeshMaterialList being written.
    out.BeginObject("Material");
    for (float value : material.faceColor) out.Float(value);
    // Closes the ColorRGBA structure. The two ColorRGB members below are closed the same way.
    out.Separator(';');
    out.Float(material.power);
    for (float value : material.specular) out.Float(value);
    out.Separator(';');
    for (float value : material.emissive) out.Float(value);
    out.Separator(';');
    if (!material.textureFilename.empty()) {
        out.BeginObject("TextureFilename");
        out.String(material.textureFilename);
        out.EndObject();
    }
    out.EndObject();
}

void WriteMesh(CXFileWriter& out, const XMesh& mesh)
{
    out.BeginObject("Mesh", mesh.name);
    WriteVectors(out, mesh.positions);
    WriteFaces(out, mesh.faces);
    if (!mesh.normals.empty()) {
        out.BeginObject("MeshNormals");
        WriteVectors(out, mesh.normals);
        WriteFaces(out, mesh.normalFaces);
        out.EndObject();
    }
    if (!mesh.textureCoords.empty()) {
        out.BeginObject("MeshTextureCoords");
        // One Coords2d (u, v) per element, in the same order as the positions.
        out.Integer(static_cast<std::uint32_t>(mesh.textureCoords.size()));
        for (std::size_t i = 0; i < mesh.textureCoords.size(); ++i) {
            out.Float(mesh.textureCoords[i][0]);
            out.Float(mesh.textureCoords[i][1]);
            out.Separator(ElementEnd(i, mesh.textureCoords.size()));
        }
        out.EndObject();
    }
    if (!mesh.materials.empty()) {
        out.BeginObject("MeshMaterialList");
        out.Integer(static_cast<std::uint32_t>(mesh.materials.size()));
        // faceMaterials holds one material index per face, in the order the faces were written.
        out.Integer(static_cast<std::uint32_t>(mesh.faceMaterials.size()));
        for (std::size_t i = 0; i < mesh.faceMaterials.size(); ++i)
            out.Integer(mesh.faceMaterials[i], ElementEnd(i, mesh.faceMaterials.size()));
        // Closes the faceIndexes array member. The Material children then follow inside the list
        // object.
        out.Separator(';');
        for (const XMaterial& material : mesh.materials) WriteMaterial(out, material);
        out.EndObject();
    }
    out.EndObject();
}

void WriteFrame(CXFileWriter& out, const XFrame& frame)
{
    out.BeginObject("Frame", frame.name);
    if (frame.transform) {
        out.BeginObject("FrameTransformMatrix");
        // Sixteen floats separated by ",", with the last ending ";". The Separator that follows
        // closes the Matrix4x4 structure.
        for (std::size_t i = 0; i < 16; ++i) out.Float((*frame.transform)[i], ElementEnd(i, 16));
        out.Separator(';');
        out.EndObject();
    }
    for (const XMesh& mesh : frame.meshes) WriteMesh(out, mesh);
    for (const XFrame& child : frame.children) WriteFrame(out, child);
    out.EndObject();
}

void WriteAnimation(CXFileWriter& out, const XAnimation& animation)
{
    out.BeginObject("Animation", animation.name);
    // The target frame is named by reference rather than nested, so the frame must have been
    // written under that name.
    if (!animation.frameName.empty()) out.Reference(animation.frameName);
    for (const XAnimationKeys& keys : animation.keys) {
        out.BeginObject("AnimationKey");
        // Each AnimationKey holds keyType, then nKeys TimedFloatKeys. Each key is a time followed
        // by a FloatKeys structure of count and values.
        out.Integer(keys.keyType);
        out.Integer(static_cast<std::uint32_t>(keys.keys.size()));
        for (std::size_t i = 0; i < keys.keys.size(); ++i) {
            const XAnimationKey& key = keys.keys[i];
            out.Integer(key.time);
            out.Integer(static_cast<std::uint32_t>(key.values.size()));
            for (std::size_t k = 0; k < key.values.size(); ++k) out.Float(key.values[k], ElementEnd(k, key.values.size()));
            // Closes the FloatKeys structure. The next Separator ends the TimedFloatKeys element
            // with "," or, for the last element, ";".
            out.Separator(';');
            out.Separator(ElementEnd(i, keys.keys.size()));
        }
        out.EndObject();
    }
    out.EndObject();
}

} // namespace

std::string WriteXModel(const XModel& model, CXFileWriter::Encoding encoding, bool doubles)
{
    CXFileWriter out(encoding, doubles);
    for (const XMesh& mesh : model.meshes) WriteMesh(out, mesh);
    // Frames are written before the animation sets, whose references name them.
    for (const XFrame& frame : model.frames) WriteFrame(out, frame);
    for (const XAnimationSet& set : model.animationSets) {
        out.BeginObject("AnimationSet", set.name);
        for (const XAnimation& animation : set.animations) WriteAnimation(out, animation);
        out.EndObject();
    }
    return out.Finish();
}

} // namespace XFile
