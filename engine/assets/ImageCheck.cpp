#include "engine/assets/ImageCheck.h"

#include <algorithm>

namespace hm {

std::string CheckEncodedImage(const unsigned char* p, std::size_t n) {
    if (n < 2 || p[0] != 0xFF || p[1] != 0xD8) return {};  // only JPEG needs it
    // Walks the markers as a decoder does: segments by their lengths, entropy-coded data byte by byte
    // up to the next marker.
    std::size_t i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        const unsigned char m = p[i + 1];
        if (m == 0xFF) {  // fill
            ++i;
            continue;
        }
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {  // stuffing, no length
            i += 2;
            continue;
        }
        if (m == 0xD9 || i + 4 > n) return {};
        const std::size_t length = static_cast<std::size_t>(p[i + 2]) << 8 | p[i + 3];
        if (m == 0xC4) {  // Huffman tables: a class/slot byte, 16 counts, then the codes
            const std::size_t end = std::min(n, i + 2 + length);
            // A table cut short by the end of the file still counts: the decoder reads on as zeros.
            for (std::size_t at = i + 4; at < end;) {
                std::size_t codes = 0;
                for (std::size_t k = 1; k <= 16 && at + k < end; ++k) codes += p[at + k];
                if (codes > 256) return "a damaged JPEG Huffman table (" + std::to_string(codes) + " codes)";
                at += 17 + codes;
            }
        }
        i += 2 + length;
    }
    return {};
}

}  // namespace hm
