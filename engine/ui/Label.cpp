#include "engine/ui/Label.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace hm {

namespace {

struct Char {
    char32_t cp;
    glm::vec4 color;
    float size;
};

// Decodes UTF-8; malformed bytes become U+FFFD so that bad text never stops a label.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? c : (c & (0xFF >> (n + 1)));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? static_cast<std::size_t>(n) : 1;
    }
    return out;
}

bool ParseColor(std::string v, glm::vec4& out) {
    static const std::pair<const char*, glm::vec4> named[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},       {"lime", {0, 1, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    };
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    for (const auto& [n, c] : named)
        if (v == n) return out = c, true;
    if (v.empty() || v[0] != '#') return false;
    v.erase(0, 1);
    if ((v.size() != 6 && v.size() != 8) ||
        v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    auto byte = [&](int i) {
        return static_cast<float>(
                   std::strtol(v.substr(static_cast<std::size_t>(i) * 2, 2).c_str(), nullptr, 16)) /
               255.0f;
    };
    out = {byte(0), byte(1), byte(2), v.size() == 8 ? byte(3) : 1.0f};
    return true;
}

// Splits the text into coloured, sized characters. A tag that is not understood stays in the text.
std::vector<Char> Parse(const Label& l) {
    const std::u32string s = Decode(l.text);
    std::vector<Char> out;
    std::vector<glm::vec4> colors{glm::vec4(1)};
    std::vector<float> sizes{l.fontSize};
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (l.richText && s[i] == U'<') {
            const std::size_t end = s.find(U'>', i);
            if (end != std::u32string::npos) {
                std::string tag;
                for (std::size_t k = i + 1; k < end; ++k)
                    tag.push_back(s[k] < 0x80 ? static_cast<char>(s[k]) : '?');
                bool known = true;
                glm::vec4 c;
                if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c))
                    colors.push_back(c);
                else if (tag == "/color" && colors.size() > 1)
                    colors.pop_back();
                else if (tag.rfind("size=", 0) == 0 && std::atof(tag.c_str() + 5) > 0)
                    sizes.push_back(static_cast<float>(std::atof(tag.c_str() + 5)));
                else if (tag == "/size" && sizes.size() > 1)
                    sizes.pop_back();
                else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                } else
                    known = false;
                if (known) {
                    i = end;
                    continue;
                }
            }
        }
        out.push_back({s[i], colors.back(), sizes.back()});
    }
    return out;
}

}  // namespace

void Label::Reflect(TypeBuilder<Label>& t) {
    t.Base<Graphic>();
    t.Field("text", &Label::text);
    t.Field("font", &Label::font);
    t.Field("fontSize", &Label::fontSize);
    t.Field("alignment", &Label::alignment);
    t.Field("richText", &Label::richText);
    t.Field("wrap", &Label::wrap);
    t.Field("lineSpacing", &Label::lineSpacing);
}

std::string Label::PlainText() const {
    std::string out;
    for (const Char& c : Parse(*this)) {
        char32_t cp = c.cp;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
            out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        else if (cp < 0x10000)
            out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
    return out;
}

void Label::Build(std::vector<UiQuad>& out) const {
    const Font* f = Font::Get(font);
    RectTransform* rt = Rect();
    if (!f || !rt || text.empty()) return;
    const std::vector<Char> chars = Parse(*this);
    const RectTransform::Rect r = rt->LocalRect();
    auto scale = [&](const Char& c) { return c.size / Font::kBaseSize; };
    auto advance = [&](const Char& c) { return f->Find(c.cp).advance * scale(c); };

    // Lines as [begin, end) ranges of chars, wrapped greedily at spaces.
    struct Line {
        std::size_t begin, end;
        float width = 0, height = 0, ascent = 0;
    };
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin <= chars.size()) {
        std::size_t i = begin, lastSpace = std::string::npos;
        float w = 0;
        bool skip = true;  // the line ends at a newline or a space, which the next line leaves out
        for (; i < chars.size() && chars[i].cp != U'\n'; ++i) {
            const float a = advance(chars[i]);
            if (wrap && w + a > r.size.x && i > begin && chars[i].cp != U' ') {
                if (lastSpace != std::string::npos)
                    i = lastSpace;
                else
                    skip = false;
                break;
            }
            if (chars[i].cp == U' ') lastSpace = i;
            w += a;
        }
        Line line{begin, i};
        lines.push_back(line);
        if (i >= chars.size()) break;
        begin = skip ? i + 1 : i;
    }
    float total = 0;
    for (auto& l : lines) {
        float lineSize = fontSize;
        for (std::size_t k = l.begin; k < l.end; ++k) lineSize = std::max(lineSize, chars[k].size);
        std::size_t end = l.end;
        while (end > l.begin && chars[end - 1].cp == U' ')
            --end;  // trailing spaces do not count for alignment
        for (std::size_t k = l.begin; k < end; ++k) l.width += advance(chars[k]);
        const float s = lineSize / Font::kBaseSize;
        l.ascent = f->Ascent() * s;
        l.height = f->LineHeight() * s * lineSpacing;
        total += l.height;
    }
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = row == 0 ? r.Max().y : row == 1 ? r.Center().y + total / 2 : r.min.y + total;
    const glm::vec4 base = color * tint;
    for (const auto& l : lines) {
        const float baseline = top - l.ascent;
        float x = column == 0 ? r.min.x : column == 1 ? r.Center().x - l.width / 2 : r.Max().x - l.width;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            const Char& c = chars[k];
            const Font::Glyph& g = f->Find(c.cp);
            const float s = scale(c);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                UiQuad q;
                Corners({x + g.x0 * s, baseline - g.y1 * s}, {x + g.x1 * s, baseline - g.y0 * s}, q.corners);
                q.uv[0] = {g.u0, g.v1};
                q.uv[1] = {g.u0, g.v0};
                q.uv[2] = {g.u1, g.v0};
                q.uv[3] = {g.u1, g.v1};
                q.color = base * c.color;
                q.font = f;
                out.push_back(q);
            }
            x += g.advance * s;
        }
        top -= l.height;
    }
}

}  // namespace hm
