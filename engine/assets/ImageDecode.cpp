/*
 * Turns encoded image bytes into RGBA pixels, returning the reason of the first step that fails.
 * The file variant loads everything into memory and calls the other, so both share its checks;
 * `out` changes only after a successful decode.
 */
#include "engine/assets/ImageDecode.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/assets/ImageCheck.h"

namespace hm {

std::string DecodeImage(const unsigned char* bytes, std::size_t size, DecodedImage& out) {
    if (!bytes || size == 0) return "no image data";
    if (size > static_cast<std::size_t>(INT32_MAX)) return "a file over 2 GB";
    if (std::string why = CheckEncodedImage(bytes, size); !why.empty()) return why;
    // The cast cannot overflow: larger sizes were refused above.
    const int n = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    auto failure = [] {
        const char* why = stbi_failure_reason();
        return std::string("cannot decode the image (") + (why ? why : "unknown format") + ")";
    };
    if (!stbi_info_from_memory(bytes, n, &w, &h, &channels)) return failure();
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
        return "an image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    // The final 4 forces four channels, while `channels` still receives the file's own count, so a
    // grey or RGB image also fills w * h * 4 bytes.
    stbi_uc* px = stbi_load_from_memory(bytes, n, &w, &h, &channels, 4);
    if (!px) return failure();
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return {};
}

std::string DecodeImageFile(const std::filesystem::path& file, DecodedImage& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot open the file";
    // The parentheses around the first iterator keep this from parsing as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    return DecodeImage(bytes.data(), bytes.size(), out);
}

}  // namespace hm
