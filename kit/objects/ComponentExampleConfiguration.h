#pragma once
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "kit/objects/ComponentBaseConfiguration.h"
#include "kit/objects/ConfigurationBase.h"

namespace hm {

// A minimal configuration: named 3-vectors.
class ComponentExampleConfiguration : public ComponentBaseConfiguration {
public:
    using Entry = ConfigurationBase<glm::vec3>;
    std::vector<Entry> Configurations;

    // The value of the first entry with exactly this key; the zero vector when no entry has it.
    glm::vec3 operator[](std::string_view key) const;

    static void Reflect(TypeBuilder<ComponentExampleConfiguration>& t);
};

}  // namespace hm
