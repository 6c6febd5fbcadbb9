#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_precision.hpp>

#include "engine/animation/AnimationClip.h"

namespace hm {

class Scene;
class Transform;
class GameObject;

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    int mesh = -1;       // index into ModelData::meshes
    bool active = true;  // from the node's extras ("active": false), e.g. the spare dead eyes
};

struct ModelMaterial {
    std::string name;
    glm::vec4 baseColor{1};
};

// One mesh, flattened to plain arrays a renderer uploads as they are. Skinned meshes have four joints
// and weights per vertex; joints index `jointNodes`, whose transforms (after Instantiate) are the bones.
struct ModelMesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;
    struct Submesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        int material = -1;
    };
    std::vector<Submesh> submeshes;
    std::vector<int> jointNodes;                 // skinned only
    std::vector<glm::mat4> inverseBindMatrices;  // beside jointNodes
    bool Skinned() const { return !jointNodes.empty(); }
};

struct ModelData {
    std::vector<ModelNode> nodes;  // parents come before their children
    std::vector<int> roots;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<std::shared_ptr<AnimationClip>> clips;  // track paths from the model's root object
};

// What Instantiate built: the root object and one transform per model node, by node index.
struct ModelInstance {
    GameObject* root = nullptr;
    std::vector<Transform*> nodes;
    // The bones of a skinned mesh, in joint order.
    std::vector<Transform*> Bones(const ModelData& data, int mesh) const;
};

// A glTF 2.0 model (.glb or .gltf): nodes, meshes, skins and animations.
class GltfModel {
public:
    // Throws AnimationError naming the file.
    static std::shared_ptr<const GltfModel> Load(const std::filesystem::path& file);

    const ModelData& Data() const { return data_; }
    const std::string& File() const { return file_; }
    std::shared_ptr<const AnimationClip> Clip(std::string_view name) const;

    // Builds the node tree as game objects under a new object `rootName` below `parent`.
    ModelInstance Instantiate(Scene& scene, const std::string& rootName, Transform* parent = nullptr) const;

private:
    ModelData data_;
    std::string file_;
};

}  // namespace hm
