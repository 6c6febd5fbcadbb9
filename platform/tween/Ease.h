#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Reflection.h"

namespace hm {

// The named easing curves designers pick from; the shapes are tweeny's.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
};

// Eased progress for t in [0, 1]; elastic and back curves leave [0, 1] on the way.
float EaseValue(Ease ease, float t);

// Accepts "OutBack", "out-back", "in out sine", "easeInOutSine", "quadraticOut"; nullopt when unknown.
std::optional<Ease> ParseEase(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace hm

HM_ENUM_NAMES(
    hm::Ease, {"Linear", hm::Ease::Linear}, {"InQuad", hm::Ease::InQuad}, {"OutQuad", hm::Ease::OutQuad},
    {"InOutQuad", hm::Ease::InOutQuad}, {"InCubic", hm::Ease::InCubic}, {"OutCubic", hm::Ease::OutCubic},
    {"InOutCubic", hm::Ease::InOutCubic}, {"InQuart", hm::Ease::InQuart}, {"OutQuart", hm::Ease::OutQuart},
    {"InOutQuart", hm::Ease::InOutQuart}, {"InQuint", hm::Ease::InQuint}, {"OutQuint", hm::Ease::OutQuint},
    {"InOutQuint", hm::Ease::InOutQuint}, {"InSine", hm::Ease::InSine}, {"OutSine", hm::Ease::OutSine},
    {"InOutSine", hm::Ease::InOutSine}, {"InExpo", hm::Ease::InExpo}, {"OutExpo", hm::Ease::OutExpo},
    {"InOutExpo", hm::Ease::InOutExpo}, {"InCirc", hm::Ease::InCirc}, {"OutCirc", hm::Ease::OutCirc},
    {"InOutCirc", hm::Ease::InOutCirc}, {"InBounce", hm::Ease::InBounce}, {"OutBounce", hm::Ease::OutBounce},
    {"InOutBounce", hm::Ease::InOutBounce}, {"InElastic", hm::Ease::InElastic},
    {"OutElastic", hm::Ease::OutElastic}, {"InOutElastic", hm::Ease::InOutElastic},
    {"InBack", hm::Ease::InBack}, {"OutBack", hm::Ease::OutBack}, {"InOutBack", hm::Ease::InOutBack})
