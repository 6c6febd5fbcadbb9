#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/GltfData.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace hm {

// What the renderer draws of a glTF model: one Mesh per glTF mesh (one submesh per primitive), one
// Material per glTF material and one Texture per image, over the model's one CPU copy (`data`, from
// ModelCache), which keeps the nodes and skins. ModelSpawner places it in a scene.
class Model {
public:
    std::shared_ptr<const GltfData> data;
    std::vector<std::shared_ptr<Mesh>> meshes;                      // by glTF mesh
    std::vector<std::vector<std::shared_ptr<Material>>> materials;  // per mesh, per submesh
    std::vector<std::shared_ptr<Texture>> textures;                 // by glTF image

    // The model a content path names, built once per CPU model and shared, so every renderer of one
    // mesh draws the same Mesh and Materials. Throws AssetError naming the file and the reason.
    static std::shared_ptr<const Model> Load(std::string_view contentPath);
    // Builds the GPU side over a model already read. Throws AssetError for a mesh it cannot draw.
    static std::shared_ptr<const Model> Build(std::shared_ptr<const GltfData> data);

    std::shared_ptr<Mesh> FindMesh(const std::string& name) const;
    // The mesh that node `node` draws, with the bind poses of the node's skin (a mesh that two skins
    // share gets one copy per skin); nullptr for a node without a mesh.
    std::shared_ptr<Mesh> NodeMesh(int node) const;

private:
    std::map<std::pair<int, int>, std::shared_ptr<Mesh>> skinCopies_;  // (mesh, skin) beyond the first
};

}  // namespace hm
