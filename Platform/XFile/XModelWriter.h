#pragma once
// A model description (frames, meshes, materials, animations) and its X file. Tests, benchmarks
// and the game's own data use it, so that models are generated rather than typed by hand.
// Materials are written inline and frames never hold references, as the frame loader requires.
#include "Platform/XFile/XFileWriter.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace XFile {

struct XMaterial {
    std::array<float, 4> faceColor{1, 1, 1, 1};
    float power = 0;
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    std::string textureFilename; // empty: no TextureFilename child
};

struct XMesh {
    std::string name;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::vector<std::uint32_t>> faces;
    // Normals with their own face list (written when not empty).
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<std::uint32_t>> normalFaces;
    std::vector<std::array<float, 2>> textureCoords; // one per position, when not empty
    // Material list (written when materials is not empty).
    std::vector<XMaterial> materials;
    std::vector<std::uint32_t> faceMaterials;
};

struct XFrame {
    std::string name;
    std::optional<std::array<float, 16>> transform;
    std::vector<XMesh> meshes;
    std::vector<XFrame> children;
};

struct XAnimationKey {
    std::uint32_t time = 0;
    std::vector<float> values;
};

struct XAnimationKeys {
    std::uint32_t keyType = 0; // 0 rotation (w, x, y, z), 1 scale, 2 position
    std::vector<XAnimationKey> keys;
};

struct XAnimation {
    std::string name;
    std::string frameName; // written as a reference; empty: none
    std::vector<XAnimationKeys> keys;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
};

struct XModel {
    std::vector<XFrame> frames;
    std::vector<XMesh> meshes; // top-level meshes outside any frame
    std::vector<XAnimationSet> animationSets;
};

std::string WriteXModel(const XModel& model, CXFileWriter::Encoding encoding, bool doubles = false);

} // namespace XFile
