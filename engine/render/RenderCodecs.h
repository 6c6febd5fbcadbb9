#pragma once
#include <memory>

#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace hm {

// How render resources appear in scene files. Textures: a content path. Materials: an inline object of
// Material's fields (with "mainTexture") or a content path to a material file. Meshes: a built-in
// shape name ("cube", "plane", ...), a content path to a .glb, or {"asset": "x.glb", "mesh": "Name"}.
// Missing files log an error naming the file and give a magenta stand-in; paths that leave the content
// root are refused.
std::shared_ptr<Texture> ReadTextureJson(const Json& j, LoadContext& ctx);
std::shared_ptr<Material> ReadMaterialJson(const Json& j, LoadContext& ctx);
std::shared_ptr<Mesh> ReadMeshJson(const Json& j, LoadContext& ctx);

template <>
struct Codec<std::shared_ptr<Texture>> {
    static constexpr bool plain = false;
    static void Read(std::shared_ptr<Texture>& m, const Json& j, LoadContext& ctx) {
        m = ReadTextureJson(j, ctx);
    }
    static void Copy(std::shared_ptr<Texture>& d, const std::shared_ptr<Texture>& s, const CopyContext&) {
        d = s;
    }
};
template <>
struct Codec<std::shared_ptr<Material>> {
    static constexpr bool plain = false;
    static void Read(std::shared_ptr<Material>& m, const Json& j, LoadContext& ctx) {
        m = ReadMaterialJson(j, ctx);
    }
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, const CopyContext&) {
        d = s;
    }
};
template <>
struct Codec<std::shared_ptr<Mesh>> {
    static constexpr bool plain = false;
    static void Read(std::shared_ptr<Mesh>& m, const Json& j, LoadContext& ctx) { m = ReadMeshJson(j, ctx); }
    static void Copy(std::shared_ptr<Mesh>& d, const std::shared_ptr<Mesh>& s, const CopyContext&) { d = s; }
};

}  // namespace hm
