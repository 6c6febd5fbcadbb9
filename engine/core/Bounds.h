#pragma once
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

namespace hm {

// An axis-aligned box, shared by physics (collider bounds) and rendering (mesh and renderer bounds).
// A default box is empty (min > max) and grows to the first point encapsulated; a box built from
// corners, like a collider's, is never empty.
struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Bounds FromCenterSize(const glm::vec3& c, const glm::vec3& size) {
        return {c - size * 0.5f, c + size * 0.5f};
    }
    bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return Empty() ? glm::vec3(0) : max - min; }
    glm::vec3 Extents() const { return Size() * 0.5f; }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        if (b.Empty()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    // Grows the size by `amount` on every axis (half of it on each side).
    void Expand(float amount) {
        min -= glm::vec3(amount * 0.5f);
        max += glm::vec3(amount * 0.5f);
    }
    bool Contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
    }
    bool Intersects(const Bounds& b) const {
        return glm::all(glm::lessThanEqual(min, b.max)) && glm::all(glm::greaterThanEqual(max, b.min));
    }
    // The box around this one after `m` (the eight corners, done with the absolute-matrix trick).
    Bounds Transformed(const glm::mat4& m) const {
        if (Empty()) return *this;
        const glm::vec3 c = glm::vec3(m * glm::vec4(Center(), 1));
        const glm::vec3 e = Extents();
        glm::vec3 r(0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i] += std::abs(m[j][i]) * e[j];
        return {c - r, c + r};
    }
};

}  // namespace hm
