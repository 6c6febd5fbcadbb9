#pragma once
#include <filesystem>

#include "engine/assets/GltfData.h"

namespace hm {

// The one place that parses .glb and .gltf files (with tinygltf). glTF is right-handed and this engine
// left-handed, so the reader converts as it reads, by a reflection across x: positions, normals,
// tangents and node translations get -x; rotations (x, y, z, w) become (x, -y, -z, w); inverse bind
// matrices are conjugated by diag(-1, 1, 1); animation channels likewise; and every triangle's winding
// is reversed so that its front stays its front. A model authored in glTF's axes then stands in ours
// with its left side on its left, facing +Z.
class GltfReader {
public:
    // Throws AssetError naming the file and the reason: unreadable, malformed or out-of-range data, a
    // buffer view past its buffer, a non-finite number, or an extension the file requires and this
    // reader lacks (it supports KHR_mesh_quantization and KHR_texture_transform). Extensions and
    // features it reads past (morph targets, other material extensions) get one warning.
    static GltfData Read(const std::filesystem::path& file);
};

}  // namespace hm
