#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_precision.hpp>
#include <nlohmann/json.hpp>

namespace hm {

// A glTF 2.0 file as plain data, already in this engine's axes (left-handed, +X right, +Y up, +Z
// forward, clockwise front faces): GltfReader mirrors x and flips the winding once, so nothing that
// builds on this data needs a negative scale. Indices between the lists are the file's own.

struct GltfNode {
    std::string name;  // "Node<i>" when the file gives none
    int parent = -1;
    std::vector<int> children;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    int mesh = -1;
    int skin = -1;
    bool active = true;  // the extra "active": false, e.g. spare dead eyes kept hidden
    nlohmann::json extras;
};

struct GltfSkin {
    std::string name;
    std::vector<int> joints;                     // node numbers; vertex joint indices point into this list
    std::vector<glm::mat4> inverseBindMatrices;  // one per joint (identity where the file has none)
    int skeleton = -1;
};

// One primitive of a mesh: triangle lists only (strips and fans are converted), indices relative to
// its own vertices.
struct GltfPrimitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;    // empty when the file has none
    std::vector<glm::vec4> tangents;   // empty when the file has none; w = bitangent handedness
    std::vector<glm::vec2> uvs;        // TEXCOORD_0 as glTF has it (v down from the image top), with the
                                       // material's texture transform already applied
    std::vector<glm::u16vec4> joints;  // empty for unskinned primitives
    std::vector<glm::vec4> weights;    // beside joints, each summing to one
    std::vector<std::uint32_t> indices;
    int material = -1;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
};

struct GltfImage {
    std::string name;
    int width = 0, height = 0;
    int components = 0;  // per pixel
    int bits = 0;        // per component: always 8, 16-bit files are converted as they load
    std::vector<std::uint8_t> pixels;
};

struct GltfMaterial {
    std::string name;
    glm::vec4 baseColor{1};
    glm::vec3 emissive{0};
    int baseColorImage = -1;  // into GltfData::images
    bool doubleSided = false;
    bool blend = false;  // alpha mode BLEND
};

enum class GltfPath { Translation, Rotation, Scale };
enum class GltfInterpolation { Linear, Step, CubicSpline };

// One animated property of one node. Values are vec4: translations and scales in xyz, rotations as
// quaternions (x, y, z, w). Cubic splines also carry their in and out tangents, one per key.
struct GltfChannel {
    int node = -1;
    GltfPath path = GltfPath::Translation;
    GltfInterpolation interpolation = GltfInterpolation::Linear;
    std::vector<float> times;
    std::vector<glm::vec4> values;
    std::vector<glm::vec4> inTangents, outTangents;
};

struct GltfAnimation {
    std::string name;  // "Animation<i>" when the file gives none
    std::vector<GltfChannel> channels;
    nlohmann::json extras;  // e.g. {"events": [...]}
};

struct GltfData {
    std::string file;
    std::vector<GltfNode> nodes;
    std::vector<int> roots;  // nodes without a parent, in file order
    std::vector<GltfMesh> meshes;
    std::vector<GltfSkin> skins;
    std::vector<GltfMaterial> materials;
    std::vector<GltfImage> images;
    std::vector<GltfAnimation> animations;
};

}  // namespace hm
