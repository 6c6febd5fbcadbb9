// A model a modder or a level pack brings, binary or text glTF, read and then built into meshes and
// textures as the renderer would. Every failure must be an AssetError.
#include "engine/assets/AssetError.h"
#include "engine/assets/GltfReader.h"
#include "engine/render/Model.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool binary = size >= 4 && std::equal(data, data + 4, "glTF");
    const auto file = hm::fuzz::WriteInput(binary ? "model.glb" : "model.gltf", data, size);
    try {
        auto model = std::make_shared<const hm::GltfData>(hm::GltfReader::Read(file));
        hm::Model::Build(model);
    } catch (const hm::AssetError&) {
    }
    return 0;
}
