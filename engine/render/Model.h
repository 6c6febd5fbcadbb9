#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace hm {

class GameObject;
class Scene;
class Transform;

// A glTF 2.0 file (.glb or .gltf) as plain data: its node tree, meshes (one submesh per primitive, one
// material each) and skins. Instantiate builds it as game objects with mesh and skinned mesh renderers.
class Model {
public:
    struct Node {
        std::string name;
        int parent = -1;
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        int mesh = -1;
        int skin = -1;
        bool active = true;  // the node extra "active": false, e.g. spare dead eyes kept hidden
    };
    struct Skin {
        std::string name;
        std::vector<int> joints;  // node numbers; vertex bone indices point into this list
        std::vector<glm::mat4> inverseBindMatrices;
        int skeleton = -1;
    };

    std::string path;
    std::vector<Node> nodes;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::vector<std::shared_ptr<Material>>> materials;  // per mesh, per submesh
    std::vector<Skin> skins;

    // Logs an error naming the file and the reason and returns nullptr when it cannot be read.
    static std::shared_ptr<Model> Load(const std::string& file);
    // Cached by path for the program's life.
    static std::shared_ptr<Model> LoadShared(const std::string& file);

    std::shared_ptr<Mesh> FindMesh(const std::string& name) const;
    // One root object named after the file holding the top-level nodes.
    GameObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;
};

}  // namespace hm
