#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hm {

enum class TextureFilter { Linear, Point };
enum class TextureWrap { Repeat, Clamp };

// RGBA8 pixels kept in memory (rows top first) and uploaded to the GPU on first use, so textures can
// be made before a display exists and survive a display being replaced.
class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // `rgba` holds w*h*4 bytes, rows top first; null gives a white texture.
    static std::shared_ptr<Texture> FromPixels(int w, int h, const std::uint8_t* rgba);
    // PNG or JPEG, decoded by DecodeImageFile (engine/assets/ImageDecode.h) like every picture.
    // On failure logs an error naming the file and the reason and returns a magenta texture, so the
    // mistake shows on screen instead of crashing.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // Cached by path for the program's life: materials that name the same file share one texture.
    static std::shared_ptr<Texture> LoadShared(const std::string& path);
    static std::shared_ptr<Texture> White();
    static std::shared_ptr<Texture> Magenta();

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Replaces the pixels; the GPU copy follows on next use.
    void SetPixels(int w, int h, const std::uint8_t* rgba);
    const std::string& Name() const { return name_; }
    bool IsFallback() const { return fallback_; }
    virtual bool IsRenderTarget() const { return false; }
    std::uint64_t Version() const { return version_; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;

    // Backend bookkeeping: the GPU object and the context and pixel version it was made for.
    struct Gpu {
        std::uint32_t id = 0;
        std::uint64_t context = 0;
        std::uint64_t version = 0;
    };
    mutable Gpu gpu;

protected:
    Texture() = default;
    std::string name_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    bool fallback_ = false;
};

}  // namespace hm
