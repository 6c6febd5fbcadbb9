#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hm {

// Faces of a font family; the values are flags (bold 1, oblique 2).
enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// A TrueType font baked once into an atlas (Latin, Latin-1 and Extended-A, Cyrillic, common punctuation)
// at a base pixel height; labels scale the glyphs to their size.
class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kBaseSize = 48;
    static constexpr int kAtlasSize = 1024;

    struct Glyph {
        float x0, y0, x1, y1;  // box relative to the pen on the baseline, base-size pixels, y down
        float advance;
        float u0, v0, u1, v1;
    };

    // Cached by path; an empty path is the default font. A missing or broken file logs an error naming it
    // and falls back to the default font; nullptr only when that is missing too.
    static const Font* Get(const std::string& path = {});

    // The face of this font's family in a style, found beside its file by the family's naming
    // ("DejaVuSans.ttf": "DejaVuSans-Bold.ttf", "-Oblique" or "-Italic", "-BoldOblique" or
    // "-BoldItalic"). A family without that face gives this font, after one warning naming the face.
    const Font* Face(FontStyle style) const;

    // The glyph of a code point, or of '?' when the font lacks it.
    const Glyph& Find(char32_t cp) const;
    float Ascent() const { return ascent_; }  // base-size pixels above the baseline
    float LineHeight() const { return ascent_ + descent_ + lineGap_; }
    const std::string& Path() const { return path_; }
    // Coverage as white RGBA, rows top first.
    const std::vector<std::uint8_t>& AtlasRgba() const { return atlas_; }

    // The renderer's texture of the atlas, made on first draw.
    mutable std::shared_ptr<void> deviceTexture;

private:
    static std::unique_ptr<Font> Bake(const std::string& path, std::string& why);
    // The cached font of a file, baked on first use; nullptr (with the reason) when it cannot be read.
    static const Font* Load(const std::string& path, std::string& why);

    std::string path_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_{};
    std::vector<std::uint8_t> atlas_;
    mutable const Font* faces_[4] = {};  // looked up on first use
};

}  // namespace hm
