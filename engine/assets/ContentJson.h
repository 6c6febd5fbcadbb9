#pragma once
#include <filesystem>
#include <string>

#include "engine/core/JsonCodecs.h"

namespace hm {

// Parses the text of a content file (scene, template, level, data) strictly, since a downloaded pack
// may be careless or hostile: a key repeated within one object, which a plain parser settles silently
// by keeping the last, is an AssetError at that key's JSON pointer naming the key; a comment is an
// AssetError at its line and column; so is nesting deeper than kMaxContentDepth, which the loader's
// recursive walks could not survive; so is a number out of the range of double (1e400), at its pointer.
// Other syntax errors are left as Json::parse_error, which names
// the line and column.
constexpr int kMaxContentDepth = 256;
Json ParseContentJson(const std::string& text, const std::string& file);

// Reads and parses a content file as above; every fault is an AssetError naming `display` (the path to
// show): a missing or unreadable file, and a syntax error at its line and column.
Json ReadContentJson(const std::filesystem::path& file, const std::string& display);

}  // namespace hm
