/*
 * Hands out shared read-only models by string key and reads a file only when its key is absent.
 * Both loaders turn their argument into a key and a display name, then go through Fetch; Clear
 * works on the same map under the same lock. The map belongs to the current Runtime.
 */
#include "engine/assets/ModelCache.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/assets/GltfReader.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace fs = std::filesystem;

namespace {

struct Cache {
    // Controllers may load their clip sources off the main thread.
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const GltfData>> models;
};

Cache& TheCache() {
    return Runtime::Current().Part<Cache>();
}

// Reads `file` unless it is cached under `key`; a read error is reported under `shown`.
std::shared_ptr<const GltfData> Fetch(const std::string& key, const fs::path& file,
                                      const std::string& shown) {
    Cache& c = TheCache();
    // Held through the read as well as the lookup, so two threads asking for one file cause a
    // single read, while loads of different files wait for each other.
    std::lock_guard<std::mutex> guard(c.lock);
    if (auto it = c.models.find(key); it != c.models.end()) return it->second;
    std::shared_ptr<const GltfData> model;
    try {
        model = std::make_shared<const GltfData>(GltfReader::Read(file));
    } catch (const AssetError& e) {
        // Rethrown as it is when it already carries the wanted name; otherwise rebuilt with the
        // same location and reason.
        if (shown == e.File()) throw;
        throw AssetError(shown, e.Location(), e.Reason());
    }
    c.models.emplace(key, model);
    return model;
}

}  // namespace

std::shared_ptr<const GltfData> ModelCache::Load(std::string_view contentPath) {
    const fs::path file = Assets::Resolve(contentPath);  // refuses what leaves the content root
    return Fetch(file.string(), file, fs::path(contentPath).lexically_normal().generic_string());
}

std::shared_ptr<const GltfData> ModelCache::LoadFile(const fs::path& file) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) key = file.lexically_normal();
    return Fetch(key.string(), file, file.string());
}

void ModelCache::Clear() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.models.clear();
}

}  // namespace hm
