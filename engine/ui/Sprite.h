#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace hm {

// A picture for images: RGBA pixels in memory, rows top first. Shared and kept for the program's life;
// the renderer uploads it on first draw.
class Sprite final : public Object {
public:
    // PNG or JPEG, decoded by DecodeImageFile (engine/assets/ImageDecode.h) like every picture and
    // with its bounds; cached by path. A missing or unreadable file logs an error
    // naming the file and the reason and gives nullptr: the image then draws as a plain coloured box.
    static Sprite* Load(const std::string& path);
    static Sprite* FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // Forgets every sprite; references to them read null afterwards (for tools that read many files).
    static void ClearCache();

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    // The renderer's texture for this sprite, made on first draw.
    std::shared_ptr<void> deviceTexture;

    static void Reflect(TypeBuilder<Sprite>&) {}

private:
    std::string name_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace hm
