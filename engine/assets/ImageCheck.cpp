#include "engine/assets/ImageCheck.h"

#include <algorithm>

namespace hm {

std::string CheckEncodedImage(const unsigned char* p, std::size_t n) {
    // Walks the markers exactly as stb_image does, since it is stb_image's own walk that must stay safe:
    // fill bytes (0xFF) may stand before any marker, the start one included; segments are skipped by
    // their lengths; the bytes of entropy-coded data are passed one by one up to the next marker.
    auto at = [p, n](std::size_t k) -> std::size_t {
        return k < n ? p[k] : 0;
    };  // it reads zeros past the end
    std::size_t i = 0;
    while (i < n && p[i] == 0xFF) ++i;
    if (i == 0 || i >= n || p[i] != 0xD8) return {};  // only JPEG needs it
    ++i;
    while (i < n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF) ++i;
        if (i >= n) return {};
        const unsigned char m = p[i++];
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
        if (m == 0xD9) return {};
        const std::size_t length = at(i) << 8 | at(i + 1);
        if (m != 0xC4) {
            i += length;
            continue;
        }
        // Huffman tables: a class/slot byte, 16 code counts, the codes. Each table's counts are read
        // wherever they fall, past the segment or the file too, and the walk goes on after the last.
        long left = static_cast<long>(length) - 2;
        std::size_t pos = i + 2;
        while (left > 0) {
            const std::size_t q = at(pos);
            if ((q >> 4) > 1 || (q & 15) > 3) return {};  // refused by the decoder itself
            std::size_t codes = 0;
            for (std::size_t k = 1; k <= 16; ++k) codes += at(pos + k);
            if (codes > 256) return "a damaged JPEG Huffman table (" + std::to_string(codes) + " codes)";
            pos += 17 + codes;
            left -= static_cast<long>(17 + codes);
        }
        if (left != 0) return {};  // refused by the decoder itself
        i = pos;
    }
    return {};
}

}  // namespace hm
