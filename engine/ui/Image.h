#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace hm {

enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical };

// A sprite (or a plain colour) stretched over the rectangle. A filled image shows only the part
// `fillAmount` of it, growing from the left or bottom edge (fillOrigin 0) or from the right or top (1).
// A sliced image keeps the sprite's edges of `sliceBorder` pixels unstretched (drawn at `sliceScale`
// canvas units a pixel) and stretches only the middle, so a rounded panel keeps its corners at any size.
class Image final : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    float sliceBorder = 0;
    float sliceScale = 1;

    void Build(std::vector<UiQuad>& out) const override;
    std::uint64_t BuildStamp() const override;
    static void Reflect(TypeBuilder<Image>& t);

private:
    // What the last stamp was given for.
    struct Inputs {
        const Sprite* sprite = nullptr;
        ImageType type = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        float fillAmount = 0, sliceBorder = 0, sliceScale = 0;
        glm::vec4 color{0}, tint{0};
        std::uint64_t rect = 0;
        bool operator==(const Inputs&) const = default;
    };
    mutable Inputs stamped_;
    mutable std::uint64_t stamp_ = 0;
};

}  // namespace hm

HM_ENUM_NAMES(hm::ImageType, {"Simple", hm::ImageType::Simple}, {"Filled", hm::ImageType::Filled},
              {"Sliced", hm::ImageType::Sliced})
HM_ENUM_NAMES(hm::FillMethod, {"Horizontal", hm::FillMethod::Horizontal},
              {"Vertical", hm::FillMethod::Vertical})
