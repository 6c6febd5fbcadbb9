#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hm {

// The largest picture side decoded: a few header bytes must not make us allocate gigabytes.
constexpr int kMaxImageSide = 8192;

// A decoded picture: 8-bit RGBA, rows top first.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The one way this engine decodes a picture (PNG, JPEG, anything stb_image reads; 16-bit files become
// 8-bit), for textures, interface sprites and the images inside models alike. Pictures come from level
// packs, so the bytes are checked before the decoder sees them (CheckEncodedImage) and the header's
// size before it allocates (at most kMaxImageSide a side). Returns an empty string and fills `out`, or
// the reason it cannot.
std::string DecodeImage(const unsigned char* bytes, std::size_t size, DecodedImage& out);
// The same for a file.
std::string DecodeImageFile(const std::filesystem::path& file, DecodedImage& out);

}  // namespace hm
