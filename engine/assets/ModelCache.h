#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/assets/GltfData.h"

namespace hm {

// The one copy of each glTF model in memory: read by GltfReader on first use, then shared by the
// renderer (which builds its GPU meshes over it) and the animation (which builds its clips from it).
// Keyed by the resolved file, so two spellings of one content path share one model. A file that
// fails to load is not kept: the next call reads it again and reports the fault again.
class ModelCache {
public:
    // The model a content path names, confined to the content root as Assets::Resolve confines it.
    // Throws AssetError naming the path and the reason: a refused path, a missing or broken file.
    static std::shared_ptr<const GltfData> Load(std::string_view contentPath);
    // The model in a file the caller has already found by its own rules (the animation's search roots).
    // Throws AssetError naming the file and the reason.
    static std::shared_ptr<const GltfData> LoadFile(const std::filesystem::path& file);

    // Forgets every model; holders of one keep theirs.
    static void Clear();
};

}  // namespace hm
