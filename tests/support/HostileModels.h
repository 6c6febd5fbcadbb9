#pragma once
#include <filesystem>
#include <string>

namespace hm::test {

// Text glTF models of one triangle mesh, made as big or as deep as a hostile pack would, for the tests
// of the reader's bounds (the fuzz corpus holds small copies).
enum class ModelShape {
    Chain,   // `count` nodes, each the only child of the one before; the last draws the mesh
    Flat,    // `count` root nodes, each drawing a mesh of its own
    Extras,  // one node whose extras are lists nested `count` deep
};
std::string HostileModelText(ModelShape shape, int count);
// The same triangle model with the given JSON list of nodes ("{\"mesh\": 0}, ...", without brackets).
std::string ModelWithNodes(const std::string& nodes);
// Writes a model's JSON text to `file`, wrapped as a binary glTF when the name ends in .glb.
std::filesystem::path WriteModel(const std::filesystem::path& file, const std::string& json);
std::filesystem::path WriteHostileModel(const std::filesystem::path& file, ModelShape shape, int count);

}  // namespace hm::test
