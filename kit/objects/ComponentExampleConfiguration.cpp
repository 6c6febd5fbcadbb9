/*
 * Looks up named 3-vectors by a linear scan in list order, so an earlier entry hides a later one
 * with the same key.
 */
#include "kit/objects/ComponentExampleConfiguration.h"

namespace hm {

glm::vec3 ComponentExampleConfiguration::operator[](std::string_view key) const {
    for (const Entry& e : Configurations)
        if (e.key == key) return e.value;
    return glm::vec3(0);
}

void ComponentExampleConfiguration::Reflect(TypeBuilder<ComponentExampleConfiguration>& t) {
    t.Base<ComponentBaseConfiguration>();
    t.Field("Configurations", &ComponentExampleConfiguration::Configurations).Mark("hidden");
}

}  // namespace hm
