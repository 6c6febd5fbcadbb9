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
    // The colour's opacity alone, so that an animation clip can fade a widget.
    t.Property("alpha", &Graphic::Alpha, &Graphic::SetAlpha);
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

std::uint64_t Graphic::NewBuildStamp() {
    static std::uint64_t last = 0;
    return ++last;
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
    t.Field("sliceBorder", &Image::sliceBorder);
    t.Field("sliceScale", &Image::sliceScale);
}

std::uint64_t Image::BuildStamp() const {
    const RectTransform* rt = Rect();
    const Inputs now{sprite.Get(), type,       fillMethod, fillOrigin, fillAmount,
                     sliceBorder,  sliceScale, color,      tint,       rt ? rt->SolutionVersion() : 0};
    if (stamp_ == 0 || !(now == stamped_)) {
        stamped_ = now;
        stamp_ = NewBuildStamp();
    }
    return stamp_;
}

void Image::Build(std::vector<UiQuad>& out) const {
    RectTransform* rt = Rect();
    if (!rt) return;
    const RectTransform::Rect& r = rt->LocalRect();
    const glm::mat3& toScreen = rt->LocalToScreen();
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
    const Sprite* s = sprite.Get();
    if (type == ImageType::Sliced && s && sliceBorder > 0 && s->Width() > 0 && s->Height() > 0) {
        // Three columns and rows: fixed edges, stretched middle. Edges shrink together when the
        // rectangle is smaller than both of them.
        const glm::vec2 edge = glm::min(glm::vec2(sliceBorder * sliceScale), r.size * 0.5f);
        const glm::vec2 uvEdge =
            glm::min(glm::vec2(sliceBorder / s->Width(), sliceBorder / s->Height()), glm::vec2(0.5f));
        const float xs[4] = {lo.x, lo.x + edge.x, hi.x - edge.x, hi.x};
        const float ys[4] = {lo.y, lo.y + edge.y, hi.y - edge.y, hi.y};
        const float us[4] = {0, uvEdge.x, 1 - uvEdge.x, 1};
        const float vs[4] = {0, uvEdge.y, 1 - uvEdge.y, 1};  // bottom up, flipped below
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
                UiQuad q;
                Corners(toScreen, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, q.corners);
                q.uv[0] = {us[col], 1 - vs[row]};
                q.uv[1] = {us[col], 1 - vs[row + 1]};
                q.uv[2] = {us[col + 1], 1 - vs[row + 1]};
                q.uv[3] = {us[col + 1], 1 - vs[row]};
                q.color = color * tint;
                q.sprite = s;
                out.push_back(q);
            }
        return;
    }
    UiQuad q;
    Corners(toScreen, lo, hi, q.corners);
    q.uv[0] = {uvLo.x, 1 - uvLo.y};
    q.uv[1] = {uvLo.x, 1 - uvHi.y};
    q.uv[2] = {uvHi.x, 1 - uvHi.y};
    q.uv[3] = {uvHi.x, 1 - uvLo.y};
    q.color = color * tint;
    q.sprite = sprite.Get();
    out.push_back(q);
}

}  // namespace hm
