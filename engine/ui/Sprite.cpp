/*
 * Keeps sprites in one map held by the current Runtime, which owns them while callers get raw
 * pointers; decoded files and in-memory pixels share its keys.
 */
#include "engine/ui/Sprite.h"

#include <map>

#include "engine/assets/ImageDecode.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {
struct Sprites {
    std::map<std::string, std::unique_ptr<Sprite>> byPath;
};

std::map<std::string, std::unique_ptr<Sprite>>& Cache() {
    return Runtime::Current().Part<Sprites>().byPath;
}
}  // namespace

Sprite* Sprite::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    DecodedImage image;
    // A failure stores nothing, so the next Load of this path decodes again.
    if (std::string why = DecodeImageFile(path, image); !why.empty()) {
        Log::Error("Sprite " + path + ": " + why);
        return nullptr;
    }
    return FromPixels(path, image.width, image.height, std::move(image.rgba));
}

void Sprite::ClearCache() {
    Cache().clear();
}

Sprite* Sprite::FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    s->width_ = width;
    s->height_ = height;
    s->pixels_ = std::move(rgba);
    // Pads with zeros or cuts to four bytes a pixel: 3 by 2 gives 24, a negative side 0.
    s->pixels_.resize(static_cast<std::size_t>(std::max(width, 0)) *
                      static_cast<std::size_t>(std::max(height, 0)) * 4);
    Sprite* raw = s.get();
    // Reusing a name destroys the sprite stored under it before.
    Cache()[std::move(name)] = std::move(s);
    return raw;
}

}  // namespace hm
