#include "engine/assets/ContentJson.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/assets/AssetError.h"
#include "engine/core/JsonCodecs.h"

namespace hm {

namespace {

// One open object or array on the way down to where the parser is.
struct Frame {
    bool array = false;
    std::size_t count = 0;  // finished elements of an array
    std::string key;        // the member being read of an object
    std::set<std::string> keys;
};

// RFC 6901: "~" and "/" inside a key are escaped.
std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Pointer(const std::vector<Frame>& frames, std::size_t depth) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i)
        out += "/" + (frames[i].array ? std::to_string(frames[i].count) : Escape(frames[i].key));
    return out;
}

std::string LineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Json ParseContentJson(const std::string& text, const std::string& file) {
    std::vector<Frame> frames;
    auto finished = [&frames] {
        if (!frames.empty() && frames.back().array) ++frames.back().count;
    };
    auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= kMaxContentDepth)
                    throw AssetError(file, Pointer(frames, frames.size()),
                                     "nested deeper than " + std::to_string(kMaxContentDepth) + " levels");
                frames.push_back(Frame{event == Json::parse_event_t::array_start, 0, {}, {}});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!frames.empty()) frames.pop_back();
                finished();
                break;
            case Json::parse_event_t::key: {
                Frame& top = frames.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second)
                    throw AssetError(file, Pointer(frames, frames.size()),
                                     "duplicate key \"" + top.key + "\"");
                break;
            }
            case Json::parse_event_t::value:
                finished();
                break;
        }
        return true;
    };
    try {
        return Json::parse(text, check, true, /*ignore_comments=*/false);
    } catch (const Json::parse_error& e) {
        // The parser stops on the comment's slash; say so rather than "invalid literal".
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        if (at + 1 < text.size() && text[at] == '/' && (text[at + 1] == '/' || text[at + 1] == '*'))
            throw AssetError(file, LineAndColumn(text, at), "malformed JSON: comments are not allowed");
        throw;
    } catch (const Json::out_of_range& e) {
        // A number past the range of double (1e400): the parser gives no position, the frames do.
        std::string reason = e.what();
        if (const auto cut = reason.find("] "); cut != std::string::npos) reason = reason.substr(cut + 2);
        throw AssetError(file, Pointer(frames, frames.size()), "malformed JSON: " + reason);
    }
}

Json ReadContentJson(const std::filesystem::path& file, const std::string& display) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw AssetError(display, "", "file not found");
    if (!std::filesystem::is_regular_file(file, ec)) throw AssetError(display, "", "not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError(display, "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    try {
        return ParseContentJson(text, display);
    } catch (const Json::parse_error& e) {
        // nlohmann names the line and column inside its message; keep them as the location and the
        // rest as the reason.
        std::string msg = e.what();
        std::string location;
        std::string reason = msg;
        auto at = msg.find(" at line ");
        if (at != std::string::npos) {
            auto colon = msg.find(": ", at);
            location = msg.substr(at + 4, colon == std::string::npos ? std::string::npos : colon - at - 4);
            if (colon != std::string::npos) reason = msg.substr(colon + 2);
        } else {
            location = "byte " + std::to_string(e.byte);
            auto colon = msg.find(": ");
            if (colon != std::string::npos) reason = msg.substr(colon + 2);
        }
        throw AssetError(display, location, "malformed JSON: " + reason);
    } catch (const Json::exception& e) {
        // A number too large for a double (1e400) parses as text but fails as a number; nlohmann names
        // the number, not where it is, so find it for the location.
        std::string msg = e.what();
        std::string reason = msg.substr(msg.find("] ") == std::string::npos ? 0 : msg.find("] ") + 2);
        std::string location;
        const auto quote = msg.find('\'');
        const auto closing = quote == std::string::npos ? std::string::npos : msg.find('\'', quote + 1);
        if (closing != std::string::npos) {
            const auto at = text.find(msg.substr(quote + 1, closing - quote - 1));
            if (at != std::string::npos) {
                const auto lineStart = text.rfind('\n', at);
                const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
                const auto column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
                location = "line " + std::to_string(line) + ", column " + std::to_string(column);
            }
        }
        throw AssetError(display, location, "bad JSON value: " + reason);
    }
}

}  // namespace hm
