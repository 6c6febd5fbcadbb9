#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace hm {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// UTF-8 text in a TrueType font. With rich text on, <color=#rrggbb[aa]>…</color> (or a colour name such as
// red, green, blue, yellow, white, black, grey, orange, cyan, magenta) colours a span and <size=N>…</size>
// resizes it; <b>…</b> and <i>…</i> draw in the bold and oblique faces of the font's family (both
// together in bold oblique). Lines break at "\n" and, with wrapping on, at the last space that keeps a
// line inside the rectangle. The glyphs are laid out again only when the text, the font, a field that
// places them or the rectangle's size changes.
class Label final : public Graphic {
public:
    std::string text;
    std::string font;  // a TrueType file; empty: the system's DejaVu Sans
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;
    // Without wrapping: a line wider than the rectangle is drawn smaller, all of it alike, until it
    // fits (a counter whose largest value is longer than its usual one).
    bool shrinkToFit = false;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // The text with the rich-text tags taken out.
    std::string PlainText() const;
    void Build(std::vector<UiQuad>& out) const override;
    std::uint64_t BuildStamp() const override;
    static void Reflect(TypeBuilder<Label>& t);

private:
    // The glyphs laid out in the rectangle's own space, and what they were laid out from.
    struct Shaping {
        struct Glyph {
            glm::vec2 lo, hi;  // corners in the rect's space
            glm::vec2 uvMin, uvMax;
            glm::vec4 color;  // of its rich-text span
            const Font* face;
        };
        std::vector<Glyph> glyphs;
        std::string text;
        float fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool richText = false, wrap = false, shrinkToFit = false;
        float lineSpacing = 0;
        RectTransform::Rect rect;
        bool valid = false;
        std::string fontPath;
        const Font* font = nullptr;
        bool fontResolved = false;
    };
    const Font* ResolvedFont() const;
    void Shape(const Font* font, const RectTransform::Rect& rect) const;

    mutable Shaping shaping_;

    // What the last stamp was given for.
    struct Stamped {
        std::string text, font;
        float fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool richText = false, wrap = false, shrinkToFit = false;
        float lineSpacing = 0;
        glm::vec4 color{0}, tint{0};
        std::uint64_t rect = 0;
    };
    mutable Stamped stamped_;
    mutable std::uint64_t stamp_ = 0;
};

}  // namespace hm

HM_ENUM_NAMES(hm::TextAnchor, {"UpperLeft", hm::TextAnchor::UpperLeft},
              {"UpperCenter", hm::TextAnchor::UpperCenter}, {"UpperRight", hm::TextAnchor::UpperRight},
              {"MiddleLeft", hm::TextAnchor::MiddleLeft}, {"MiddleCenter", hm::TextAnchor::MiddleCenter},
              {"MiddleRight", hm::TextAnchor::MiddleRight}, {"LowerLeft", hm::TextAnchor::LowerLeft},
              {"LowerCenter", hm::TextAnchor::LowerCenter}, {"LowerRight", hm::TextAnchor::LowerRight})
