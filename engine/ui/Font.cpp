/*
 * Bakes a TrueType file into one square glyph atlas with stb_truetype and hands out the result
 * from a cache kept in the current Runtime. Get chooses the path and the fallback, Load returns
 * the cached entry or calls Bake to fill it, and Face looks for sibling files that also go through
 * Load. The cache owns the fonts, so the raw pointers returned here last only as long as that
 * Runtime part. Metrics and glyph boxes are all at kBaseSize, and callers scale them.
 */
#include "engine/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {
struct Range {
    int first, count;
};
// Pairs of first code point and count, so {0x20, 0x5F} covers 0x20 to 0x7E and {0xA0, 0xE0} ends
// at 0x17F. Bake keeps its packed data parallel to this table by index.
constexpr Range kRanges[] = {{0x20, 0x5F}, {0xA0, 0xE0}, {0x400, 0x100}, {0x2010, 0x35}, {0x20AC, 1}};
}  // namespace

std::unique_ptr<Font> Font::Bake(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = "cannot open the file", nullptr;
    // info keeps pointing into this buffer, so ttf must stay alive and unmoved until the last
    // glyph lookup below.
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || stbtt_GetNumberOfFonts(ttf.data()) < 1 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return why = "not a TrueType font", nullptr;

    auto font = std::make_unique<Font>();
    font->path_ = path;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBaseSize);
    font->ascent_ = static_cast<float>(ascent) * scale;
    // stb gives the descent as a negative number; it is stored positive so that LineHeight can add
    // it.
    font->descent_ = -static_cast<float>(descent) * scale;
    font->lineGap_ = static_cast<float>(gap) * scale;

    std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr))
        return why = "cannot start packing the glyphs", nullptr;
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    // Each inner vector gets its full length before its data pointer goes to stb, which writes
    // there during packing; resizing one later would leave that pointer dangling.
    for (const auto& r : kRanges) packed.emplace_back(static_cast<std::size_t>(r.count));
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range pr{};
        pr.font_size = kBaseSize;
        pr.first_unicode_codepoint_in_range = kRanges[i].first;
        pr.num_chars = kRanges[i].count;
        pr.chardata_for_range = packed[i].data();
        ranges.push_back(pr);
    }
    // Glyphs the font lacks pack as empty boxes, which is what we want for them anyway.
    stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);

    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const char32_t cp = static_cast<char32_t>(kRanges[i].first + k);
            // Leaving out a code point the font lacks is what makes Find fall back to '?'. The
            // space is kept regardless, since index 0 must not turn it into a visible question
            // mark.
            if (cp != ' ' && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
            const stbtt_packedchar& c = packed[i][static_cast<std::size_t>(k)];
            font->glyphs_[cp] = Glyph{c.xoff,     c.yoff,     c.xoff2,    c.yoff2,   c.xadvance,
                                      c.x0 * inv, c.y0 * inv, c.x1 * inv, c.y1 * inv};
        }
    }
    // A copy, so it doesn't depend on the map. Without a '?' it stays all zero: no box and no
    // advance.
    if (auto it = font->glyphs_.find(U'?'); it != font->glyphs_.end()) font->missing_ = it->second;
    font->atlas_.resize(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        font->atlas_[i * 4 + 0] = font->atlas_[i * 4 + 1] = font->atlas_[i * 4 + 2] = 255;
        font->atlas_[i * 4 + 3] = alpha[i];
    }
    return font;
}

namespace {
// Failures are kept too, so a missing file is reported once.
struct Fonts {
    std::map<std::string, std::pair<std::unique_ptr<Font>, std::string>> byPath;
    std::map<std::string, bool> reported;
};
}  // namespace

const Font* Font::Load(const std::string& path, std::string& why) {
    auto& cache = Runtime::Current().Part<Fonts>().byPath;
    auto it = cache.find(path);
    if (it == cache.end()) {
        std::string reason;
        // A failed bake is stored as a null font with its reason, so later calls answer from the
        // map without reading the file again.
        std::unique_ptr<Font> f = Bake(path, reason);
        it = cache.emplace(path, std::make_pair(std::move(f), std::move(reason))).first;
    }
    why = it->second.second;
    return it->second.first.get();
}

const Font* Font::Get(const std::string& requested) {
    auto& reported = Runtime::Current().Part<Fonts>().reported;
    const std::string path = requested.empty() ? kDefaultPath : requested;
    std::string why;
    if (const Font* f = Load(path, why)) return f;
    if (!reported[path])
        Log::Error("Font " + path + ": " + why +
                   (path == kDefaultPath ? "; labels stay empty" : "; using the default font"));
    reported[path] = true;
    // Recurses at most once: the empty path becomes kDefaultPath, and a failure there returns
    // nullptr.
    return path == kDefaultPath ? nullptr : Get({});
}

const Font* Font::Face(FontStyle style) const {
    const auto index = static_cast<std::size_t>(style);
    if (style == FontStyle::Regular || index >= std::size(faces_)) return this;
    if (faces_[index]) return faces_[index];
    std::string stem = path_;
    if (const auto dot = stem.rfind('.');
        dot != std::string::npos && stem.find('/', dot) == std::string::npos)
        stem.erase(dot);
    // Taken before the plain suffix is cut: "Sans-Regular.ttf" gives ".ttf" here, then the stem
    // becomes "Sans" and the bold candidate "Sans-Bold.ttf".
    const std::string ext = path_.substr(stem.size());
    for (const char* plain : {"-Regular", "-Roman", "-Book"})
        if (stem.size() > std::strlen(plain) && stem.ends_with(plain))
            stem.erase(stem.size() - std::strlen(plain));
    static const std::vector<const char*> suffixes[] = {
        {}, {"-Bold"}, {"-Oblique", "-Italic"}, {"-BoldOblique", "-BoldItalic"}};
    const Font* found = nullptr;
    std::string tried, why;
    for (const char* suffix : suffixes[index]) {
        const std::string candidate = stem + suffix + ext;
        tried += (tried.empty() ? "" : " or ") + candidate;
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        if ((found = Load(candidate, why))) break;
        tried += " (" + why + ")";
    }
    if (!found) {
        static const char* const names[] = {"", "bold", "oblique", "bold oblique"};
        Log::Warning("Font " + path_ + ": no " + names[index] + " face (" + tried +
                     "); that text is drawn in the regular face");
        found = this;
    }
    // The fallback to this font is remembered as well, which keeps the search and its warning to
    // one per style.
    faces_[index] = found;
    return found;
}

const Font::Glyph& Font::Find(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? missing_ : it->second;
}

}  // namespace hm
