/*
 * Turns a label's text into textured quads. Build resolves the font, calls Shape if the text,
 * layout settings or rectangle differ from the last shaping, then maps the cached glyphs to the
 * screen and colours them. Shape has Parse decode the UTF-8 and apply the tags, breaks the
 * characters into lines, and places glyphs in the rectangle's local space. BuildStamp compares a
 * wider set of inputs, colours included, to tell callers when the quads may have changed. Parse
 * and Shape work in one scratch area per thread, whose contents last only until the next Parse on
 * that thread.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/assets/ContentPath.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace hm {

namespace {

// One character left after the tags are taken out. The size is in label units, before shrinkToFit,
// and the colour is still to be multiplied by the label's own.
struct Char {
    char32_t cp;
    glm::vec4 color;
    float size;
    FontStyle style;
};

// Lines as [begin, end) ranges of chars.
struct Line {
    std::size_t begin, end;
    // Filled in by measure in Shape. The height includes lineSpacing but the ascent does not, so
    // spacing moves later lines and leaves the first baseline of upper-aligned text in place.
    float width = 0, height = 0, ascent = 0;
};

// Working space of every label, reused: a label whose text changes every frame then allocates nothing
// once these have grown. The interface runs on one thread; thread_local keeps any other one safe.
struct Scratch {
    std::u32string text;
    std::vector<Char> chars;
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    std::string tag;
    std::vector<Line> lines;
};
Scratch& Shared() {
    // Held by a plain pointer: a thread-local with a destructor trips the sanitizers' leak check at exit.
    thread_local Scratch* s = new Scratch;
    return *s;
}

// Decodes UTF-8; malformed bytes become U+FFFD so that bad text never stops a label.
void Decode(const std::string& s, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Sequence length from the lead byte; 0 marks a stray continuation byte or an invalid
        // lead. Those, and a sequence cut off by the end of the string, use up one byte and give
        // one U+FFFD.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, n is 3 and the mask
        // 0x0F: cp goes 0x2, 0x82, 0x20AC.
        char32_t cp = n == 1 ? c : (c & (0xFF >> (n + 1)));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad continuation byte only the lead is skipped, so a valid character right
        // behind it is still decoded.
        i += ok ? static_cast<std::size_t>(n) : 1;
    }
}

int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

bool ParseColor(std::string_view v, glm::vec4& out) {
    static const std::pair<std::string_view, glm::vec4> named[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},       {"lime", {0, 1, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    };
    // Accepts color="red" as well as color=red. The length check stops a lone quote from counting
    // as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    for (const auto& [n, c] : named)
        if (v == n) return out = c, true;
    if (v.empty() || v[0] != '#') return false;
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return false;
    // Alpha starts at 1 for the six-digit form; eight digits overwrite it. "#FF8000" gives 1,
    // 128/255, 0, 1.
    float bytes[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size() / 2; ++i) {
        const int hi = HexDigit(v[i * 2]), lo = HexDigit(v[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

// Splits the text into coloured, sized, styled characters. A tag that is not understood stays in the
// text.
void Parse(const Label& l, Scratch& s) {
    Decode(l.text, s.text);
    const std::u32string& t = s.text;
    s.chars.clear();
    // The bottom entries are never popped, so back() is valid however many closing tags appear.
    // The base colour is white because Build multiplies by the label's colour; a colour tag is
    // therefore tinted by it too.
    s.colors.assign(1, glm::vec4(1));
    s.sizes.assign(1, l.fontSize);
    // Counters rather than flags, so that nested tags work: in <b><b>x</b>y</b> the y is still
    // bold. Surplus closing tags stop at zero.
    int bold = 0, italic = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (l.richText && t[i] == U'<') {
            const std::size_t end = t.find(U'>', i);
            if (end != std::u32string::npos) {
                std::string& tag = s.tag;
                tag.clear();
                for (std::size_t k = i + 1; k < end; ++k)
                    tag.push_back(t[k] < 0x80 ? static_cast<char>(t[k]) : '?');
                // A view of s.tag, used for comparisons. atof needs a terminated string, so it
                // reads from tag.c_str() past the five characters of "size=".
                const std::string_view v = tag;
                bool known = true;
                glm::vec4 c;
                if (v.starts_with("color=") && ParseColor(v.substr(6), c))
                    s.colors.push_back(c);
                else if (v == "/color" && s.colors.size() > 1)
                    s.colors.pop_back();
                else if (v.starts_with("size=") && std::atof(tag.c_str() + 5) > 0)
                    s.sizes.push_back(static_cast<float>(std::atof(tag.c_str() + 5)));
                else if (v == "/size" && s.sizes.size() > 1)
                    s.sizes.pop_back();
                else if (v == "b")
                    ++bold;
                else if (v == "/b")
                    bold = std::max(bold - 1, 0);
                else if (v == "i")
                    ++italic;
                else if (v == "/i")
                    italic = std::max(italic - 1, 0);
                else
                    known = false;
                if (known) {
                    // The loop's own increment then steps over the '>'. An unknown tag instead
                    // falls through and adds its '<' as text, and the characters after it follow
                    // one by one.
                    i = end;
                    continue;
                }
            }
        }
        // Matches the flag values of FontStyle: bold 1 and italic 2 together give 3, BoldItalic.
        const auto style = static_cast<FontStyle>((bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0));
        s.chars.push_back({t[i], s.colors.back(), s.sizes.back(), style});
    }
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
    t.Field("shrinkToFit", &Label::shrinkToFit);
}

std::string Label::PlainText() const {
    // This overwrites the shared scratch, so it must not be called while Shape is still using its
    // characters.
    Scratch& s = Shared();
    Parse(*this, s);
    std::string out;
    for (const Char& c : s.chars) {
        // Written back as UTF-8 of one to four bytes by magnitude. Malformed input bytes come out
        // as an encoded U+FFFD, not as they were.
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

namespace {
// The file a label's font names: a font installed in the system's font folder, or a content path. A
// pack's label must not make the font reader parse any other file; it is refused once, naming the
// path, and the default font draws.
std::string FontFile(const std::string& font) {
    namespace fs = std::filesystem;
    if (font.empty()) return {};
    static std::set<std::string> refused;
    std::string reason;
    fs::path file;
    if (fs::path(font).is_absolute()) {
        // Three parents up from the default font's file is /usr/share/fonts, which makes every
        // font family folder below it eligible, not just the default one.
        static const fs::path system =
            ConfinementRoot(fs::path(Font::kDefaultPath).parent_path().parent_path().parent_path());
        // Normalising first folds any ".." before the comparison: /usr/share/fonts/../x.ttf
        // becomes ../x.ttf relative to the root, and no longer looks like a path below it.
        const fs::path rel = fs::path(font).lexically_normal().lexically_relative(system);
        if (!rel.empty() && ConfinePath(system, rel.generic_string(), file, reason)) return file.string();
        reason = "path \"" + font + "\" is outside the system's fonts (" + system.string() + ")";
    } else {
        try {
            return Assets::Resolve(font).string();
        } catch (const AssetError& e) {
            reason = e.Reason();
        }
    }
    // insert reports true only for a new string, so labels sharing a refused font log it once
    // between them. The empty result makes Font::Get pick the default.
    if (refused.insert(font).second) Log::Error("Font " + font + ": " + reason + "; using the default font");
    return {};
}
}  // namespace

const Font* Label::ResolvedFont() const {
    // Font::Get builds a path and searches a map; the label asks again only when its font changes.
    if (!shaping_.fontResolved || shaping_.fontPath != font) {
        shaping_.fontPath = font;
        shaping_.font = Font::Get(FontFile(font));
        shaping_.fontResolved = true;
        // Shaped glyphs hold face pointers and atlas coordinates of the old font, so they must not
        // outlive a font change.
        shaping_.valid = false;
    }
    return shaping_.font;
}

void Label::Shape(const Font* f, const RectTransform::Rect& r) const {
    Shaping& sh = shaping_;
    // These copies are what Build compares against. A new field that affects placement has to be
    // recorded here, compared in Build, and added to BuildStamp, or stale glyphs will be drawn.
    sh.text = text;
    sh.fontSize = fontSize;
    sh.alignment = alignment;
    sh.richText = richText;
    sh.wrap = wrap;
    sh.shrinkToFit = shrinkToFit;
    sh.lineSpacing = lineSpacing;
    sh.rect = r;
    sh.valid = true;
    sh.glyphs.clear();

    Scratch& s = Shared();
    Parse(*this, s);
    const std::vector<Char>& chars = s.chars;
    // The lambdas below capture this by reference, so changing it later rescales every advance and
    // glyph without further work.
    float fit = 1;  // what shrinkToFit makes of every size
    auto scale = [&](const Char& c) { return c.size * fit / Font::kBaseSize; };
    auto glyph = [&](const Char& c) -> const Font::Glyph& { return f->Face(c.style)->Find(c.cp); };
    auto advance = [&](const Char& c) { return glyph(c).advance * scale(c); };

    // Wrapped greedily at spaces.
    std::vector<Line>& lines = s.lines;
    lines.clear();
    std::size_t begin = 0;
    // The <= gives empty text, or text after a final newline, a line of its own: "a\n" yields [0,
    // 1) and then the empty [2, 2).
    while (begin <= chars.size()) {
        std::size_t i = begin, lastSpace = std::string::npos;
        float w = 0;
        bool skip = true;  // the line ends at a newline or a space, which the next line leaves out
        for (; i < chars.size() && chars[i].cp != U'\n'; ++i) {
            const float a = advance(chars[i]);
            // i > begin puts at least one character on a line, so a rectangle narrower than a
            // glyph can't loop forever. With width 50 and advances of 10, "abcd efgh" overflows at
            // 'e' and goes back to the space: lines [0, 4) and [5, 9). Without a space the break
            // falls before the overflowing character, which then starts the next line.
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
        lines.push_back(Line{begin, i});
        if (i >= chars.size()) break;
        begin = skip ? i + 1 : i;
    }
    float total = 0;
    auto measure = [&] {
        total = 0;
        for (auto& l : lines) {
            // Starts from the label's size, so an empty line still has height and smaller tagged
            // text doesn't pull lines together; only larger text raises it.
            float lineSize = fontSize;
            for (std::size_t k = l.begin; k < l.end; ++k) lineSize = std::max(lineSize, chars[k].size);
            std::size_t end = l.end;
            while (end > l.begin && chars[end - 1].cp == U' ')
                --end;  // trailing spaces do not count for alignment
            l.width = 0;
            for (std::size_t k = l.begin; k < end; ++k) l.width += advance(chars[k]);
            const float ls = lineSize * fit / Font::kBaseSize;
            l.ascent = f->Ascent() * ls;
            l.height = f->LineHeight() * ls * lineSpacing;
            total += l.height;
        }
    };
    measure();
    // Only width is fitted, and only without wrapping, where breaks come from newlines alone and
    // so stay valid at the new size. A widest line of 400 in a rectangle 300 wide gives 0.75,
    // drawing size 48 as 36.
    if (shrinkToFit && !wrap) {
        float widest = 0;
        for (const auto& l : lines) widest = std::max(widest, l.width);
        if (widest > r.size.x && r.size.x > 0) {
            fit = r.size.x / widest;
            measure();
        }
    }
    const int a = static_cast<int>(alignment);
    // The anchors are numbered row by row, three to a row: 5 gives column 2 and row 1, right and
    // middle.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // Local y grows upward, so this is the block's upper edge and lines step down from it. With
    // the rectangle from 0 to 100 and a total of 40, it is 100, 70 or 40.
    float top = row == 0 ? r.Max().y : row == 1 ? r.Center().y + total / 2 : r.min.y + total;
    for (const auto& l : lines) {
        const float baseline = top - l.ascent;
        float x = column == 0 ? r.min.x : column == 1 ? r.Center().x - l.width / 2 : r.Max().x - l.width;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            const Char& c = chars[k];
            const Font* face = f->Face(c.style);
            const Font::Glyph& g = face->Find(c.cp);
            const float gs = scale(c);
            // Glyph boxes have y down from the baseline, hence the subtraction and y1 giving the
            // lower edge. A glyph with an empty box, such as a space, adds no quad but still
            // advances the pen.
            if (g.x1 > g.x0 && g.y1 > g.y0)
                sh.glyphs.push_back({{x + g.x0 * gs, baseline - g.y1 * gs},
                                     {x + g.x1 * gs, baseline - g.y0 * gs},
                                     {g.u0, g.v0},
                                     {g.u1, g.v1},
                                     c.color,
                                     face});
            x += g.advance * gs;
        }
        top -= l.height;
    }
}

std::uint64_t Label::BuildStamp() const {
    const RectTransform* rt = Rect();
    // Stands in for the rectangle and its screen matrix. Shape compares the rectangle itself
    // instead, so moving a label on screen renews the stamp without shaping again.
    const std::uint64_t rect = rt ? rt->SolutionVersion() : 0;
    Stamped& s = stamped_;
    if (stamp_ == 0 || s.text != text || s.font != font || s.fontSize != fontSize ||
        s.alignment != alignment || s.richText != richText || s.wrap != wrap ||
        s.shrinkToFit != shrinkToFit || s.lineSpacing != lineSpacing || s.color != color || s.tint != tint ||
        s.rect != rect) {
        // Assigned, not rebuilt, so that a steady label keeps its strings' storage.
        s.text = text;
        s.font = font;
        s.fontSize = fontSize;
        s.alignment = alignment;
        s.richText = richText;
        s.wrap = wrap;
        s.shrinkToFit = shrinkToFit;
        s.lineSpacing = lineSpacing;
        s.color = color;
        s.tint = tint;
        s.rect = rect;
        stamp_ = NewBuildStamp();
    }
    return stamp_;
}

void Label::Build(std::vector<UiQuad>& out) const {
    RectTransform* rt = Rect();
    if (!rt || text.empty()) return;
    const Font* f = ResolvedFont();
    if (!f) return;
    const RectTransform::Rect& r = rt->LocalRect();
    const Shaping& sh = shaping_;
    // Shaped again only when what the glyphs' places depend on changed; the tint and the screen
    // matrix are applied below, every time.
    if (!sh.valid || sh.text != text || sh.fontSize != fontSize || sh.alignment != alignment ||
        sh.richText != richText || sh.wrap != wrap || sh.shrinkToFit != shrinkToFit ||
        sh.lineSpacing != lineSpacing || sh.rect.min != r.min || sh.rect.size != r.size)
        Shape(f, r);
    const glm::mat3& m = rt->LocalToScreen();
    const glm::vec4 base = color * tint;
    for (const Shaping::Glyph& g : sh.glyphs) {
        UiQuad q;
        Corners(m, g.lo, g.hi, q.corners);
        // Corners run lower left, upper left, upper right, lower right. Atlas rows go top first,
        // so the lower corners take the larger v.
        q.uv[0] = {g.uvMin.x, g.uvMax.y};
        q.uv[1] = {g.uvMin.x, g.uvMin.y};
        q.uv[2] = {g.uvMax.x, g.uvMin.y};
        q.uv[3] = {g.uvMax.x, g.uvMax.y};
        q.color = base * g.color;
        // Each face has its own atlas, so a label mixing styles emits quads with different fonts.
        q.font = g.face;
        out.push_back(q);
    }
}

}  // namespace hm
