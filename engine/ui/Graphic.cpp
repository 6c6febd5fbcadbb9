#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace hm {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Base<Behaviour>();
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

Graphic::~Graphic() {
    UiSystem::StructureChanged();
}

RectTransform* Graphic::Rect() const {
    // Rects come and go only with a structural change, which moves the epoch.
    if (rectAt_ != UiSystem::StructureEpoch()) {
        rect_ = GetComponent<RectTransform>();
        rectAt_ = UiSystem::StructureEpoch();
    }
    return rect_;
}

void Graphic::OnEnable() {
    // A graphic needs a rectangle; one made in code gets it here rather than failing silently.
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    UiSystem::Of(*scene());
    UiSystem::StructureChanged();
}

void Graphic::OnDisable() {
    UiSystem::StructureChanged();
}

void Graphic::Corners(const glm::mat3& m, glm::vec2 lo, glm::vec2 hi, glm::vec2 out[4]) {
    out[0] = glm::vec2(m * glm::vec3(lo.x, lo.y, 1));
    out[1] = glm::vec2(m * glm::vec3(lo.x, hi.y, 1));
    out[2] = glm::vec2(m * glm::vec3(hi.x, hi.y, 1));
    out[3] = glm::vec2(m * glm::vec3(hi.x, lo.y, 1));
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>();
    t.Field("sprite", &Image::sprite);
    // Not "type": in scene files that key names the component's own type.
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount).Mark("range", "0 1");
}

void Image::Build(std::vector<UiQuad>& out) const {
    RectTransform* rt = Rect();
    if (!rt) return;
    const RectTransform::Rect& r = rt->LocalRect();
    glm::vec2 lo = r.min, hi = r.Max();
    glm::vec2 uvLo{0, 0}, uvHi{1, 1};  // u along x; v here runs bottom to top, flipped below
    if (type == ImageType::Filled) {
        const float f = std::clamp(fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        if (fillOrigin == 0) {
            hi[axis] = lo[axis] + r.size[axis] * f;
            uvHi[axis] = f;
        } else {
            lo[axis] = hi[axis] - r.size[axis] * f;
            uvLo[axis] = 1 - f;
        }
    }
    UiQuad q;
    Corners(rt->LocalToScreen(), lo, hi, q.corners);
    q.uv[0] = {uvLo.x, 1 - uvLo.y};
    q.uv[1] = {uvLo.x, 1 - uvHi.y};
    q.uv[2] = {uvHi.x, 1 - uvHi.y};
    q.uv[3] = {uvHi.x, 1 - uvLo.y};
    q.color = color * tint;
    q.sprite = sprite.Get();
    out.push_back(q);
}

}  // namespace hm
