#pragma once
#include <string>

#include "engine/ui/Graphic.h"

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
// resizes it; <b> and <i> are accepted and drawn plain. Lines break at "\n" and, with wrapping on, at the
// last space that keeps a line inside the rectangle.
class Label final : public Graphic {
public:
    std::string text;
    std::string font;  // a TrueType file; empty: the system's DejaVu Sans
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // The text with the rich-text tags taken out.
    std::string PlainText() const;
    void Build(std::vector<UiQuad>& out) const override;
    static void Reflect(TypeBuilder<Label>& t);
};

}  // namespace hm

HM_ENUM_NAMES(hm::TextAnchor, {"UpperLeft", hm::TextAnchor::UpperLeft},
              {"UpperCenter", hm::TextAnchor::UpperCenter}, {"UpperRight", hm::TextAnchor::UpperRight},
              {"MiddleLeft", hm::TextAnchor::MiddleLeft}, {"MiddleCenter", hm::TextAnchor::MiddleCenter},
              {"MiddleRight", hm::TextAnchor::MiddleRight}, {"LowerLeft", hm::TextAnchor::LowerLeft},
              {"LowerCenter", hm::TextAnchor::LowerCenter}, {"LowerRight", hm::TextAnchor::LowerRight})
