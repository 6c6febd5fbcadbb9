/*
 * Turns content JSON into textures, materials and meshes. Two kinds of failure are kept apart:
 * JSON of the wrong form or a path that does not resolve goes to the LoadContext, while a material
 * file or model that resolves but cannot be loaded is logged and replaced by something visible.
 * Material files are read through FileContext, which names the file and the place in it, and are
 * cached by path and shared; a material written inline gets an object of its own.
 */
#include "engine/render/RenderCodecs.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentJson.h"
#include "engine/core/JsonCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Model.h"

namespace hm {

namespace {

// Hands the failure to the context, which can add the place in the JSON to the reason, as
// FileContext does.
std::string ResolveOrFail(const std::string& relative, LoadContext& ctx) {
    try {
        return Assets::Resolve(relative).string();
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
    return {};
}

std::shared_ptr<Mesh> MissingMesh() {
    // Drawn with the fallback material by the mesh renderer, which knows it by this name.
    static const auto mesh = [] {
        auto m = Mesh::Cube();
        m->name = "missing";
        return m;
    }();
    return mesh;
}

// Reads the fields of a material object; "mainTexture" is a content path.
void ReadMaterialFields(Material& m, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a material object or a path, got " + std::string(j.type_name()));
    // A copy, because mainTexture is read here as a path and must be gone before ReadStructFields
    // takes the other fields.
    Json rest = j;
    if (auto it = j.find("mainTexture"); it != j.end()) {
        LoadContext::Scope s(ctx, "mainTexture");
        m.mainTexture = ReadTextureJson(*it, ctx);
        rest.erase("mainTexture");
    }
    ReadStructFields(Registry::Get<Material>(), &m, rest, ctx);
}

// Errors inside a material file are reported against that file.
class FileContext final : public LoadContext {
public:
    explicit FileContext(std::string file) : file_(std::move(file)) {}
    void Reference(const Json&, std::string, std::function<bool(Object*)>) override {
        Fail("references are not allowed here");
    }
    // Path parts a and b are reported as /a/b, an empty path as /. It throws, and callers count on
    // that: after a failed type check ReadTextureJson goes straight on to read the string.
    [[noreturn]] void Fail(const std::string& reason) override {
        std::string at;
        for (const auto& s : path_) at += "/" + s;
        throw AssetError(file_, at.empty() ? "/" : at, reason);
    }
    void Push(std::string s) override { path_.push_back(std::move(s)); }
    void Pop() override { path_.pop_back(); }

private:
    std::string file_;
    std::vector<std::string> path_;
};

}  // namespace

std::shared_ptr<Texture> ReadTextureJson(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) ctx.Fail("expected a texture path, got " + std::string(j.type_name()));
    return Texture::LoadShared(ResolveOrFail(j.get<std::string>(), ctx));
}

namespace {
struct Materials {
    std::unordered_map<std::string, std::shared_ptr<Material>> byPath;
};
}  // namespace

// Cached under the path as written, in the current Runtime, so users of one path share one
// material and see each other's changes to it.
std::shared_ptr<Material> Material::LoadShared(const std::string& contentPath) {
    auto& cache = Runtime::Current().Part<Materials>().byPath;
    if (auto it = cache.find(contentPath); it != cache.end()) return it->second;
    std::shared_ptr<Material> m;
    try {
        const auto file = Assets::Resolve(contentPath);
        std::ifstream in(file);
        if (!in) throw AssetError(contentPath, "/", "cannot open the file");
        std::stringstream text;
        text << in.rdbuf();
        // As strict as scenes: repeated keys, comments and numbers out of range are refused.
        Json j;
        try {
            j = ParseContentJson(text.str(), contentPath);
        } catch (const Json::exception& e) {
            throw AssetError(contentPath, "/", std::string("not valid JSON (") + e.what() + ")");
        }
        m = std::make_shared<Material>();
        FileContext ctx(contentPath);
        ReadMaterialFields(*m, j, ctx);
    } catch (const std::exception& e) {
        Log::Error(std::string("material ") + contentPath + ": " + e.what() + "; drawing it magenta");
        // Drops a half-filled material too. The fallback is cached like a good one, so later
        // requests for a broken file neither read nor log it again.
        m = Fallback();
    }
    cache[contentPath] = m;
    return m;
}

std::shared_ptr<Material> ReadMaterialJson(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (j.is_string()) {
        // LoadShared would catch a bad path itself and go on with the fallback; resolving it here
        // first makes the load fail instead.
        ResolveOrFail(j.get<std::string>(), ctx);  // refuses paths outside the content root
        return Material::LoadShared(j.get<std::string>());
    }
    // This form means a shared file, and keys beside asset are not read.
    if (j.is_object() && j.contains("asset")) {
        LoadContext::Scope s(ctx, "asset");
        if (!j["asset"].is_string()) ctx.Fail("expected a path");
        ResolveOrFail(j["asset"].get<std::string>(), ctx);
        return Material::LoadShared(j["asset"].get<std::string>());
    }
    auto m = std::make_shared<Material>();
    ReadMaterialFields(*m, j, ctx);
    return m;
}

std::shared_ptr<Mesh> ReadMeshJson(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    std::string path, meshName;
    if (j.is_string()) {
        path = j.get<std::string>();
        // For a plain string, built-in names win over files; the asset form skips them and is
        // taken as a path.
        if (auto builtin = Mesh::Builtin(path)) return builtin;
    } else if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
        path = j["asset"].get<std::string>();
        if (j.contains("mesh")) {
            if (!j["mesh"].is_string()) ctx.Fail("\"mesh\" must be a mesh name");
            meshName = j["mesh"].get<std::string>();
        }
    } else {
        ctx.Fail("expected a built-in shape, a model path or {\"asset\": ..., \"mesh\": ...}");
    }
    const std::string file = ResolveOrFail(path, ctx);
    std::shared_ptr<const Model> model;
    // The path was resolved outside this block, so a bad one goes to the context and is not
    // covered by the magenta box.
    try {
        model = Model::Load(path);
    } catch (const AssetError& e) {
        // A broken model shows on screen rather than stopping the scene that names it.
        Log::Error("model " + std::string(e.what()) + "; drawing a magenta box");
        return MissingMesh();
    }
    // Has to come before front(), which is undefined on an empty vector.
    if (model->meshes.empty()) {
        Log::Error("model " + file + ": has no meshes; drawing a magenta box");
        return MissingMesh();
    }
    if (meshName.empty()) return model->meshes.front();
    if (auto m = model->FindMesh(meshName)) return m;
    Log::Error("model " + file + ": no mesh named \"" + meshName + "\"; drawing a magenta box");
    return MissingMesh();
}

}  // namespace hm
