/*
 * Turns a JSON tree into one fixed text layout. For text input the path is ParseStrict, then
 * FormatContentJson, whose recursive Write does the layout, then a second parse of both texts that
 * SameJsonValue compares before anything is returned. A caller that already has a tree enters at
 * FormatContentJson and gets no such comparison. Malformed text, duplicate keys and a changed
 * value are reported as JsonFormatError.
 */
#include "tools/json_format/JsonFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace hm {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Identity keys open an object, so that each reads as what it is; the nested trees close it, so that
// an object's own values are not pushed far from its name by its children.
int KeyRank(const std::string& key) {
    // Ranks are 0 to 2 for the head, 5 for ordinary keys and 10 to 12 for the tail. Keys
    // "children", "speed", "name", "armor" get 12, 5, 2, 5 and come out as "name", "speed",
    // "armor", "children".
    static constexpr std::array<std::string_view, 3> head{"type", "template", "name"};
    static constexpr std::array<std::string_view, 3> tail{"components", "overrides", "children"};
    for (std::size_t i = 0; i < head.size(); ++i)
        if (key == head[i]) return static_cast<int>(i);
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (key == tail[i]) return 10 + static_cast<int>(i);
    return 5;
}

std::string Quoted(const std::string& s) {
    return OrderedJson(s).dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
}

std::string Float(double d) {
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back to the same double,
    // and it ignores the locale. 0.10 becomes "0.1", and 1e20 becomes "1e+20", which the test
    // below already sees as a float.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) throw JsonFormatError("a number cannot be written");
    std::string s(buf, end);
    // A float stays a float when read again: "10.0", not "10".
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// For values that are neither array nor object; Write handles those two itself, since dump would
// put them on one line without this layout.
std::string Scalar(const OrderedJson& v) {
    switch (v.type()) {
        case OrderedJson::value_t::number_float:
            return Float(v.get<double>());
        case OrderedJson::value_t::string:
            return Quoted(v.get_ref<const std::string&>());
        default:
            return v.dump();  // integers, booleans, null
    }
}

bool IsScalar(const OrderedJson& v) {
    return !v.is_array() && !v.is_object();
}

// `indent` is the indentation of the line the value starts on and `column` is where on that line
// it starts. Under the root, the key "size" gives column 2 + 8 = 10, so an array of scalars there
// may be up to 99 characters long before it is split. The caller writes the comma and line break
// after the value.
void Write(std::string& out, const OrderedJson& v, std::size_t indent, std::size_t column) {
    const std::string pad(indent + 2, ' ');
    if (v.is_array()) {
        if (v.empty()) return void(out += "[]");
        // One nested array or object sends the whole array to the one-per-line form below, as does
        // a line that is too long.
        if (std::all_of(v.begin(), v.end(), IsScalar)) {
            std::string line = "[";
            for (std::size_t i = 0; i < v.size(); ++i) line += (i ? ", " : "") + Scalar(v[i]);
            line += "]";
            // One column more for the comma that may follow.
            if (column + line.size() + 1 <= kJsonLineLimit) return void(out += line);
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out += pad;
            Write(out, v[i], indent + 2, pad.size());
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
        return;
    }
    if (v.is_object()) {
        if (v.empty()) return void(out += "{}");
        std::vector<std::pair<int, OrderedJson::const_iterator>> members;
        for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(KeyRank(it.key()), it);
        // Must be stable: ordinary keys share rank 5, and only stability keeps them in the order
        // of the file, which makes a second run change nothing.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        out += "{\n";
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto& it = members[i].second;
            const std::string key = Quoted(it.key()) + ": ";
            out += pad + key;
            Write(out, it.value(), indent + 2, pad.size() + key.size());
            out += i + 1 < members.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
        return;
    }
    out += Scalar(v);
}

// nlohmann keeps the last of two equal keys without a word; a formatter must not drop the first.
OrderedJson ParseStrict(std::string_view text) {
    // One set of keys for each object that is still open, innermost last. {"a": {"a": 1}} passes
    // because the inner object has its own set; {"a": 1, "a": 2} fails at the second insert.
    std::vector<std::set<std::string>> open;
    auto check = [&open](int, OrderedJson::parse_event_t event, OrderedJson& parsed) {
        if (event == OrderedJson::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == OrderedJson::parse_event_t::object_end) {
            open.pop_back();
        } else if (event == OrderedJson::parse_event_t::key) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!open.back().insert(key).second) throw JsonFormatError("duplicate key " + Quoted(key));
        }
        // True keeps the element; the callback only watches and filters nothing out.
        return true;
    };
    // The JsonFormatError thrown by the callback is not a library exception, so it passes this
    // catch unchanged and keeps its own message.
    try {
        return OrderedJson::parse(text.begin(), text.end(), check, true, /*ignore_comments=*/false);
    } catch (const OrderedJson::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        std::string msg = e.what();
        if (auto close = msg.find("] "); msg.starts_with("[json.exception") && close != std::string::npos)
            msg.erase(0, close + 2);
        throw JsonFormatError("malformed JSON: " + msg);
    }
}

}  // namespace

std::string FormatContentJson(const nlohmann::ordered_json& value) {
    std::string out;
    Write(out, value, 0, 0);
    out += '\n';
    return out;
}

std::string FormatContentJsonText(std::string_view text) {
    // The strict parse comes first because the plain parses below would accept a duplicate key and
    // keep just one of the values.
    const OrderedJson parsed = ParseStrict(text);
    std::string out = FormatContentJson(parsed);
    // Cheap next to the parse, and the one promise that must never break: the value stays the same.
    if (!SameJsonValue(nlohmann::json::parse(text.begin(), text.end()), nlohmann::json::parse(out)))
        throw JsonFormatError("the canonical form would change the value; the file is left as it is");
    return out;
}

bool SameJsonValue(const nlohmann::json& a, const nlohmann::json& b) {
    // The library holds signed and unsigned integers as different types. Parsing "1" gives
    // unsigned, while a value built from an int is signed, so those two differ here.
    // FormatContentJsonText compares two parsed values, which does not meet this case.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case nlohmann::json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            // Compares bits because == calls 0.0 and -0.0 equal, and a lost minus sign would go
            // unnoticed.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case nlohmann::json::value_t::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!SameJsonValue(a[i], b[i])) return false;
            return true;
        case nlohmann::json::value_t::object:
            // Keys are unique within an object, so equal sizes and every key of `a` found in `b`
            // mean the key sets are the same.
            if (a.size() != b.size()) return false;
            for (auto it = a.begin(); it != a.end(); ++it) {
                auto other = b.find(it.key());
                if (other == b.end() || !SameJsonValue(it.value(), *other)) return false;
            }
            return true;
        default:
            return a == b;
    }
}

}  // namespace hm
