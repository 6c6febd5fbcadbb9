// Reading a model whose nodes all draw one skinned mesh, at two sizes (nodes and vertices both grow):
// items per second should stay about the same from the small model to the four-times-larger one, since
// a read linear in the file keeps its rate. A check of every node's vertices (nodes x vertices) loses a
// factor of four each time the model quadruples.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/GltfReader.h"
#include "engine/render/Model.h"

namespace {

std::filesystem::path SharedSkinModel(int count) {
    const auto file =
        std::filesystem::temp_directory_path() / ("hm-bench-skin-" + std::to_string(count) + ".gltf");
    if (std::filesystem::exists(file)) return file;
    std::string nodes;
    for (int i = 0; i < count; ++i) nodes += std::string(i ? "," : "") + R"({"mesh": 0, "skin": 0})";
    const std::string n = std::to_string(count * 3);  // vertices, zeros without a buffer view
    std::ofstream(file) << R"({"asset": {"version": "2.0"}, "accessors": [{"componentType": 5126, "count": )"
                        << n << R"(, "type": "VEC3"}, {"componentType": 5121, "count": )" << n
                        << R"(, "type": "VEC4"}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0, )"
                        << R"("JOINTS_0": 1}}]}], "skins": [{"joints": [0]}], "nodes": [)" << nodes << "]}";
    return file;
}

void BM_Gltf_SharedSkinnedMesh(benchmark::State& state) {
    const auto file = SharedSkinModel(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(hm::GltfReader::Read(file).nodes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Gltf_SharedSkinnedMesh)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Building the renderer's side of a model whose every node draws a mesh of its own: the same rate at
// both sizes, where a look over every node for each mesh (nodes x meshes) lost a factor of four.
void BM_Gltf_BuildOwnMeshes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto file =
        std::filesystem::temp_directory_path() / ("hm-bench-meshes-" + std::to_string(count) + ".gltf");
    if (!std::filesystem::exists(file)) {
        std::string nodes, meshes;
        for (int i = 0; i < count; ++i) {
            nodes += std::string(i ? "," : "") + R"({"mesh": )" + std::to_string(i) + "}";
            meshes += std::string(i ? "," : "") + R"({"primitives": [{"attributes": {"POSITION": 0}}]})";
        }
        std::ofstream(file) << R"({"asset": {"version": "2.0"}, "accessors": [{"componentType": 5126, )"
                            << R"("count": 3, "type": "VEC3"}], "meshes": [)" << meshes << R"(], "nodes": [)"
                            << nodes << "]}";
    }
    const auto data = std::make_shared<const hm::GltfData>(hm::GltfReader::Read(file));
    for (auto _ : state) benchmark::DoNotOptimize(hm::Model::Build(data)->meshes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Gltf_BuildOwnMeshes)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
