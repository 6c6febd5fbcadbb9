#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <map>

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
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        Log::Error("Sprite " + path + ": " + (why ? why : "cannot read the file"));
        return nullptr;
    }
    std::vector<std::uint8_t> px(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return FromPixels(path, w, h, std::move(px));
}

Sprite* Sprite::FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    s->width_ = width;
    s->height_ = height;
    s->pixels_ = std::move(rgba);
    s->pixels_.resize(static_cast<std::size_t>(std::max(width, 0)) *
                      static_cast<std::size_t>(std::max(height, 0)) * 4);
    Sprite* raw = s.get();
    Cache()[std::move(name)] = std::move(s);
    return raw;
}

}  // namespace hm
