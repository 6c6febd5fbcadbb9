#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace hm {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

// A sprite (or a plain colour) stretched over the rectangle. A filled image shows only the part
// `fillAmount` of it, growing from the left or bottom edge (fillOrigin 0) or from the right or top (1).
class Image final : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;

    void Build(std::vector<UiQuad>& out) const override;
    static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace hm

HM_ENUM_NAMES(hm::ImageType, {"Simple", hm::ImageType::Simple}, {"Filled", hm::ImageType::Filled})
HM_ENUM_NAMES(hm::FillMethod, {"Horizontal", hm::FillMethod::Horizontal},
              {"Vertical", hm::FillMethod::Vertical})
