#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace hm {

namespace {
glm::vec2 Screen() {
    return glm::vec2(Input::ScreenSize());
}

float CanvasScale(const Canvas* c) {
    return c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
}

const Canvas* RootCanvasOn(const GameObject* g) {
    const Canvas* c = g->GetComponent<Canvas>();
    return c && c->IsRoot() ? c : nullptr;
}
}  // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("pivot", &RectTransform::pivot);
}

RectTransform* RectTransform::ParentRect() const {
    const GameObject* p = gameObject()->Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const GameObject* g = gameObject(); g; g = g->Parent())
        if (Canvas* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

RectTransform::Rect RectTransform::LocalRect() const {
    if (const Canvas* c = RootCanvasOn(gameObject())) {
        const glm::vec2 size = Screen() / CanvasScale(c);
        return {-size * 0.5f, size};
    }
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->LocalRect().size : Screen();
    const glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    return {-pivot * size, size};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->LocalRect().size : Screen();
    sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parentSize[axis];
}

glm::mat3 RectTransform::LocalToScreen() const {
    if (const Canvas* c = RootCanvasOn(gameObject())) {
        const float s = CanvasScale(c);
        glm::mat3 m(1);
        m[0][0] = m[1][1] = s;
        m[2] = glm::vec3(Screen() * 0.5f, 1);
        return m;
    }
    const RectTransform* parent = ParentRect();
    glm::mat3 parentMatrix(1);
    Rect parentRect{glm::vec2(0), Screen()};
    if (parent) {
        parentMatrix = parent->LocalToScreen();
        parentRect = parent->LocalRect();
    }
    const glm::vec2 lo = parentRect.min + anchorMin * parentRect.size;
    const glm::vec2 hi = parentRect.min + anchorMax * parentRect.size;
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    // The object's own scale and turn, projected onto the screen plane.
    const Transform* t = transform();
    const glm::quat q = t->LocalRotation();
    const glm::vec3 s = t->LocalScale();
    const glm::vec3 ax = q * glm::vec3(s.x, 0, 0), ay = q * glm::vec3(0, s.y, 0);
    glm::mat3 local(1);
    local[0] = glm::vec3(ax.x, ax.y, 0);
    local[1] = glm::vec3(ay.x, ay.y, 0);
    local[2] = glm::vec3(pivotAt, 1);
    return parentMatrix * local;
}

glm::vec2 RectTransform::LocalToScreenPoint(glm::vec2 p) const {
    return glm::vec2(LocalToScreen() * glm::vec3(p, 1));
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    const glm::mat3 m = LocalToScreen();
    if (std::abs(glm::determinant(m)) < 1e-12f) return false;
    local = glm::vec2(glm::inverse(m) * glm::vec3(screen, 1));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenPointToLocalPoint(screen, local) && LocalRect().Contains(local);
}

void RectTransform::ScreenCorners(glm::vec2 out[4]) const {
    const Rect r = LocalRect();
    const glm::mat3 m = LocalToScreen();
    const glm::vec2 lo = r.min, hi = r.Max();
    out[0] = glm::vec2(m * glm::vec3(lo.x, lo.y, 1));
    out[1] = glm::vec2(m * glm::vec3(lo.x, hi.y, 1));
    out[2] = glm::vec2(m * glm::vec3(hi.x, hi.y, 1));
    out[3] = glm::vec2(m * glm::vec3(hi.x, lo.y, 1));
}

}  // namespace hm
