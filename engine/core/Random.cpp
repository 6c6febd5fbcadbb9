#include "engine/core/Random.h"

#include <cmath>
#include <random>

#include <glm/geometric.hpp>

#include "engine/core/Runtime.h"

namespace hm {

namespace {
// Each runtime starts from the same seed, so a run (or a test) is repeatable until something seeds it.
struct Generator {
    std::mt19937_64 engine{0x486f6c6c6f77ULL};
};

std::mt19937_64& Engine() {
    return Runtime::Current().Part<Generator>().engine;
}
// Uniform in [0, 1) from the top 53 bits; the standard distributions differ between library versions.
double Unit() {
    return static_cast<double>(Engine()() >> 11) * 0x1.0p-53;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    Engine().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Range(2, 5) has a span of 3, so the remainders 0 to 2 give 2, 3 or 4. An empty range has
    // returned above without using up a draw.
    return minInclusive + static_cast<int>(Engine()() % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + static_cast<float>(Unit()) * (maxInclusive - minInclusive);
}

float Random::Value() {
    return static_cast<float>(Engine()() >> 40) / static_cast<float>((1u << 24) - 1);
}

// Draws from the enclosing cube until a point lands inside, so the number of draws varies per
// call.
glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float len = glm::length(p);
        if (len > 1e-4f) return p / len;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Unit() * 2 - 1, Unit() * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace hm
