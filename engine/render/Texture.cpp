/*
 * Makes textures in main memory and hands them out as shared pointers, without touching the GPU
 * until one is destroyed. The factories all end in a PlainTexture, whose constructor passes the
 * pixels through SetPixels; that raises the version, which BindTexture compares with the one it
 * uploaded. A file that does not decode still gives a texture, marked as a fallback.
 */
#include "engine/render/Texture.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/assets/ImageDecode.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/GpuResources.h"

namespace hm {

namespace {
class PlainTexture final : public Texture {
public:
    PlainTexture(std::string name, int w, int h, const std::uint8_t* rgba, bool fallback) {
        name_ = std::move(name);
        fallback_ = fallback;
        SetPixels(w, h, rgba);
    }
};

std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}
}  // namespace

Texture::~Texture() {
    ReleaseGpuTexture(gpu);
}

// A side of zero or less becomes 1, and then, as with null `rgba`, the store is filled with 255
// and nothing is read from the caller: SetPixels(0, 5, p) gives 1x5 white, 20 bytes.
void Texture::SetPixels(int w, int h, const std::uint8_t* rgba) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    const std::size_t n = static_cast<std::size_t>(width_) * height_ * 4;
    if (rgba && w > 0 && h > 0)
        pixels_.assign(rgba, rgba + n);
    else
        pixels_.assign(n, 255);
    // Without a new version BindTexture would go on using the old upload.
    ++version_;
}

std::shared_ptr<Texture> Texture::FromPixels(int w, int h, const std::uint8_t* rgba) {
    return std::make_shared<PlainTexture>("pixels", w, h, rgba, false);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    DecodedImage image;
    if (std::string why = DecodeImageFile(path, image); !why.empty()) {
        Log::Error("texture " + path + ": cannot load (" + why + "); drawing it magenta");
        auto px = Solid(4, 4, 255, 0, 255);
        return std::make_shared<PlainTexture>(path, 4, 4, px.data(), true);
    }
    return std::make_shared<PlainTexture>(path, image.width, image.height, image.rgba.data(), false);
}

namespace {
struct Textures {
    std::unordered_map<std::string, std::shared_ptr<Texture>> byPath;
};
}  // namespace

std::shared_ptr<Texture> Texture::LoadShared(const std::string& path) {
    auto& cache = Runtime::Current().Part<Textures>().byPath;
    auto& slot = cache[path];
    // A failed load fills the slot too, so asking for that path again returns the same magenta
    // texture without another try at the file.
    if (!slot) slot = Load(path);
    return slot;
}

std::shared_ptr<Texture> Texture::White() {
    static const auto white = [] {
        auto px = Solid(1, 1, 255, 255, 255);
        return std::shared_ptr<Texture>(std::make_shared<PlainTexture>("white", 1, 1, px.data(), false));
    }();
    return white;
}

std::shared_ptr<Texture> Texture::Magenta() {
    static const auto magenta = [] {
        auto px = Solid(4, 4, 255, 0, 255);
        return std::shared_ptr<Texture>(std::make_shared<PlainTexture>("missing", 4, 4, px.data(), true));
    }();
    return magenta;
}

}  // namespace hm
