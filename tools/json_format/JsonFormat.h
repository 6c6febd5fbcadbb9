#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hm {

// The one form content JSON is kept in, so that a diff shows what a designer changed and nothing else
// (the rules are written down in content/README.md):
// - two-space indent, `"key": value`, a newline at the end, UTF-8 written as it is;
// - an array of scalars on one line when that line stays within kJsonLineLimit columns, every other
//   array and every non-empty object one entry per line;
// - keys: "type", "template", "name" first, "components", "overrides", "children" last, all others in
//   the order the file gives them (so the order is stable and formatting twice changes nothing);
// - numbers in the shortest text that reads back to the same value, with whole floats keeping ".0".
// Every generator in tools/ that writes content JSON goes through FormatContentJson.
inline constexpr std::size_t kJsonLineLimit = 110;

// A file that cannot be put in the canonical form (malformed, duplicate keys); `what()` is the reason.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string FormatContentJson(const nlohmann::ordered_json& value);

// Parses `text` strictly (no comments, no duplicate keys, valid UTF-8) and returns its canonical form,
// checked to read back to the same value.
std::string FormatContentJsonText(std::string_view text);

// Whether two documents hold the same value: same types (1 and 1.0 differ), same numbers to the bit,
// same keys with the same values in any order.
bool SameJsonValue(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace hm
