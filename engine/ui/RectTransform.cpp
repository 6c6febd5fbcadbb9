#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace hm {

namespace {
// Solutions of every rect share one count, so a child can tell its parent's solution changed even when
// the parent itself was swapped for another.
std::uint64_t lastVersion = 0;

float CanvasScale(const Canvas* c) {
    return c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
}
}  // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("pivot", &RectTransform::pivot);
    // Single coordinates, so that an animation clip can slide a widget along one axis.
    t.Property("anchoredX", &RectTransform::AnchoredX, &RectTransform::SetAnchoredX);
    t.Property("anchoredY", &RectTransform::AnchoredY, &RectTransform::SetAnchoredY);
}

// Children and the interface system keep pointers to rects; every way a rect comes or goes, or moves in
// the tree, tells them to look again.
RectTransform::~RectTransform() {
    UiSystem::StructureChanged();
}
void RectTransform::OnCreate() {
    UiSystem::StructureChanged();
}
void RectTransform::OnDestroy() {
    UiSystem::StructureChanged();
}
void RectTransform::OnParentChanged() {
    UiSystem::StructureChanged();
}
void RectTransform::OnChildrenChanged() {
    UiSystem::StructureChanged();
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

void RectTransform::Link() const {
    const std::uint64_t epoch = UiSystem::StructureEpoch();
    if (linkedAt_ == epoch) return;
    parent_ = ParentRect();
    const Canvas* c = GetComponent<Canvas>();
    rootCanvas_ = c && c->IsRoot() ? c : nullptr;
    linkedAt_ = epoch;
}

void RectTransform::Refresh() const {
    Link();
    Solution& s = solved_;
    const glm::vec2 screen(Input::ScreenSize());
    const float scale = rootCanvas_ ? CanvasScale(rootCanvas_) : 0.0f;
    const std::uint64_t stamp = transform()->ChangeStamp();
    const std::uint64_t parentVersion = parent_ && !rootCanvas_ ? parent_->solved_.version : 0;
    if (s.version != 0 && s.screen == screen && s.canvasScale == scale && s.transformStamp == stamp &&
        s.parentVersion == parentVersion && s.anchorMin == anchorMin && s.anchorMax == anchorMax &&
        s.anchoredPosition == anchoredPosition && s.sizeDelta == sizeDelta && s.pivot == pivot)
        return;
    s.anchorMin = anchorMin;
    s.anchorMax = anchorMax;
    s.anchoredPosition = anchoredPosition;
    s.sizeDelta = sizeDelta;
    s.pivot = pivot;
    s.transformStamp = stamp;
    s.parentVersion = parentVersion;
    s.screen = screen;
    s.canvasScale = scale;
    s.version = ++lastVersion;

    if (rootCanvas_ && rootCanvas_->InWorld()) {
        // A canvas in the world is its own size, in its object's plane; its renderer places that plane.
        s.rect = {-pivot * sizeDelta, sizeDelta};
        s.toScreen = glm::mat3(1);
        return;
    }
    if (rootCanvas_) {
        // A root canvas spans the screen, centred on it, whatever its fields say.
        const glm::vec2 size = screen / scale;
        s.rect = {-size * 0.5f, size};
        s.toScreen = glm::mat3(1);
        s.toScreen[0][0] = s.toScreen[1][1] = scale;
        s.toScreen[2] = glm::vec3(screen * 0.5f, 1);
        return;
    }
    Rect parentRect{glm::vec2(0), screen};
    glm::mat3 parentMatrix(1);
    if (parent_) {
        parentRect = parent_->solved_.rect;
        parentMatrix = parent_->solved_.toScreen;
    }
    const glm::vec2 size = (anchorMax - anchorMin) * parentRect.size + sizeDelta;
    s.rect = {-pivot * size, size};
    const glm::vec2 lo = parentRect.min + anchorMin * parentRect.size;
    const glm::vec2 hi = parentRect.min + anchorMax * parentRect.size;
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    // The object's own scale and turn, projected onto the screen plane.
    const Transform* t = transform();
    const glm::quat q = t->LocalRotation();
    const glm::vec3 sc = t->LocalScale();
    const glm::vec3 ax = q * glm::vec3(sc.x, 0, 0), ay = q * glm::vec3(0, sc.y, 0);
    glm::mat3 local(1);
    local[0] = glm::vec3(ax.x, ax.y, 0);
    local[1] = glm::vec3(ay.x, ay.y, 0);
    local[2] = glm::vec3(pivotAt, 1);
    s.toScreen = parentMatrix * local;
}

const RectTransform::Solution& RectTransform::Checked() const {
    Link();
    if (parent_ && !rootCanvas_) parent_->Solved();
    Refresh();
    return solved_;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Link();
    const glm::vec2 parentSize = parent_ ? parent_->Size() : glm::vec2(Input::ScreenSize());
    sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parentSize[axis];
}

glm::vec2 RectTransform::LocalToScreenPoint(glm::vec2 p) const {
    return glm::vec2(LocalToScreen() * glm::vec3(p, 1));
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    const glm::mat3& m = LocalToScreen();
    if (std::abs(glm::determinant(m)) < 1e-12f) return false;
    local = glm::vec2(glm::inverse(m) * glm::vec3(screen, 1));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenPointToLocalPoint(screen, local) && LocalRect().Contains(local);
}

void RectTransform::ScreenCorners(glm::vec2 out[4]) const {
    const Solution& s = Solved();
    const glm::vec2 lo = s.rect.min, hi = s.rect.Max();
    out[0] = glm::vec2(s.toScreen * glm::vec3(lo.x, lo.y, 1));
    out[1] = glm::vec2(s.toScreen * glm::vec3(lo.x, hi.y, 1));
    out[2] = glm::vec2(s.toScreen * glm::vec3(hi.x, hi.y, 1));
    out[3] = glm::vec2(s.toScreen * glm::vec3(hi.x, lo.y, 1));
}

}  // namespace hm
