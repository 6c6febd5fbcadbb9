#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetError.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace hm {

// Loads JSON scenes, templates and data assets from the content root (formats in README.md beside
// this file). Templates and data assets are cached per file; every load failure is an AssetError and
// leaves nothing half-built behind. Main thread only.
class Assets {
public:
    static void SetContentRoot(const std::filesystem::path& root);
    static const std::filesystem::path& ContentRoot();
    // Where the build writes generated files (the humanoid model, synthesised sounds). A path the content
    // root does not hold resolves there, under the same confinement; authored files always win.
    static void SetGeneratedRoot(const std::filesystem::path& root);

    // The file a content-relative path names. Absolute paths and paths that leave the root (through
    // ".." or a symbolic link) are refused with an AssetError.
    static std::filesystem::path Resolve(std::string_view relativePath);

    // The root object of a template file, kept in a non-live scene of the cache: it never runs hooks.
    // Copy it into a live scene with Instantiate.
    static GameObject* LoadTemplate(std::string_view path);

    static DataAsset* LoadData(std::string_view path);
    template <class T>
    static T* LoadData(std::string_view path) {
        DataAsset* asset = LoadData(path);
        if (T* t = dynamic_cast<T*>(asset)) return t;
        throw AssetError(std::string(path), "/type", "expected a " + Registry::Get<T>().name + " data asset");
    }

    // Builds the scene file's top-level objects (in file order) into `scene`. Creation hooks run once
    // every object of the file exists and every reference is set.
    static std::vector<GameObject*> LoadScene(Scene& scene, std::string_view path);

    // Files that are neither templates nor data assets (pictures) become objects a reference can name
    // ({"asset": "sprites/gem.png"}) through a reader the area that owns the type registers for the
    // file's extension (".png"). The reader gets the resolved file and the path to name in errors; when
    // it cannot read the file it logs an error naming it and returns null, and the reference stays
    // empty (a broken picture draws as a plain box rather than failing the scene). Areas cache what
    // they read.
    using FileReader = std::function<Object*(const std::filesystem::path& file, const std::string& display)>;
    static void RegisterFileType(const std::string& extension, FileReader reader);

    // Drops every cached template and data asset; refs to them read null afterwards.
    static void ClearCache();
};

}  // namespace hm
