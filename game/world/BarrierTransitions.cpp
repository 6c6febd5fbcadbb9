/*
 * Turns the axis and easing settings of barriers into usable values: a unit vector, and either the
 * parsed curve or a logged error with a fallback.
 */
#include "game/world/BarrierTransitions.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game::BarrierTransitions {

glm::vec3 AxisVector(RotationAxis axis) {
    switch (axis) {
        case RotationAxis::x:
            return {1, 0, 0};
        case RotationAxis::z:
            return {0, 0, 1};
        case RotationAxis::y:
            break;
    }
    // Placed after the switch so that y and a value outside the enumerators both end up here.
    return {0, 1, 0};
}

hm::Ease ResolveEase(const hm::Component& owner, std::string_view field, const std::string& name,
                     hm::Ease fallback) {
    if (auto ease = hm::ParseEase(name)) return *ease;
    std::string known;
    for (const auto& [n, v] : hm::EnumNames<hm::Ease>())
        known += (known.empty() ? "" : ", ") + std::string(n);
    // The type lookup can come back null; the message then says "barrier" instead.
    const hm::TypeInfo* type = hm::Registry::Of(owner);
    hm::Log::Error("\"" + owner.gameObject()->Name() + "\" (" + (type ? type->name : std::string("barrier")) +
                   "): unknown easing \"" + name + "\" in " + std::string(field) + ", using " +
                   std::string(hm::EaseName(fallback)) + "; the easings are " + known);
    return fallback;
}

}  // namespace game::BarrierTransitions
