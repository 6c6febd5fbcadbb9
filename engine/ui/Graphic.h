#pragma once
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/UiQuad.h"

namespace hm {

class RectTransform;

// A visible interface element. Raycast targets take pointer events; the top-most one under the pointer
// wins. A button tints its graphic through `tint`, leaving the designer colour alone.
class Graphic : public Behaviour {
public:
    glm::vec4 color{1};
    bool raycastTarget = true;
    glm::vec4 tint{1};

    ~Graphic() override;
    RectTransform* Rect() const;
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Appends the quads of this element in screen pixels.
    virtual void Build(std::vector<UiQuad>& out) const = 0;
    // Moves on whenever what Build appends may have changed (a field it reads, the rect's solution), so
    // that a cache of built quads can tell they still hold. 0: this graphic cannot tell; build it always.
    virtual std::uint64_t BuildStamp() const { return 0; }

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Local rectangle corners mapped to the screen by `toScreen`, in UiQuad order.
    static void Corners(const glm::mat3& toScreen, glm::vec2 localMin, glm::vec2 localMax, glm::vec2 out[4]);
    // A stamp no graphic has had before.
    static std::uint64_t NewBuildStamp();

private:
    mutable RectTransform* rect_ = nullptr;
    mutable std::uint64_t rectAt_ = 0;  // the interface structure epoch of rect_
};

}  // namespace hm
