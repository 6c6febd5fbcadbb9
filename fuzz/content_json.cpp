// Scene, template and data-asset JSON, as a level pack brings it: the input is read as each kind in
// turn, beside a copy of the shipped content so that its templates, overrides and references resolve.
// Every failure must be an AssetError; anything else escaping is a fault.
#include <filesystem>

#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "fuzz/FuzzSupport.h"

#ifndef HM_CONTENT_DIR
#error "HM_CONTENT_DIR names the shipped content"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        hm::fuzz::RegisterTypes();
        const fs::path r = hm::fuzz::WorkDir() / "content";
        fs::copy(HM_CONTENT_DIR, r, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(r / "fuzz");
        hm::Assets::SetContentRoot(r);
        return r;
    }();
    hm::fuzz::WriteInput("content/fuzz/input.json", data, size);
    {
        hm::Scene scene("fuzz", /*live=*/false);
        try {
            hm::Assets::LoadScene(scene, "fuzz/input.json");
        } catch (const hm::AssetError&) {
        }
    }
    try {
        hm::Assets::LoadTemplate("fuzz/input.json");
    } catch (const hm::AssetError&) {
    }
    hm::Assets::ClearCache();
    try {
        hm::Assets::LoadData("fuzz/input.json");
    } catch (const hm::AssetError&) {
    }
    hm::Assets::ClearCache();
    return 0;
}
