#pragma once
#include <cstddef>
#include <string>

namespace hm {

// Checks an encoded image (PNG, JPEG, ...) for the faults the stb_image we link does not catch itself,
// before it decodes: an empty string if it may be decoded, else the reason. Its JPEG reader fills a
// Huffman table without checking that the table's 16 code counts add up to at most 256, so a damaged
// JPEG writes past the table.
std::string CheckEncodedImage(const unsigned char* bytes, std::size_t size);

}  // namespace hm
