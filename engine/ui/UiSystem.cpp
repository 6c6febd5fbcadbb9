#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#ifdef HM_UI_DRAWS
#include "engine/render/Display.h"
#include "engine/render/Overlay.h"
#include "engine/render/Texture.h"
#endif
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace hm {

namespace {

constexpr int kMousePointer = -1;

std::vector<Canvas*> RootCanvases(const Scene& scene) {
    std::vector<Canvas*> out;
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRoot()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void LayoutTree(GameObject* g) {
    if (!g->ActiveInHierarchy()) return;
    if (auto* f = g->GetComponent<AspectRatioFitter>(); f && f->IsActiveAndEnabled()) f->Apply();
    if (auto* h = g->GetComponent<HorizontalLayoutGroup>(); h && h->IsActiveAndEnabled()) h->Apply();
    for (const auto& c : g->Children()) LayoutTree(c.get());
}

void CollectGraphics(GameObject* g, std::vector<Graphic*>& out) {
    if (!g->ActiveInHierarchy()) return;
    for (Graphic* gr : g->GetComponents<Graphic>())
        if (gr->IsActiveAndEnabled()) out.push_back(gr);
    for (const auto& c : g->Children()) CollectGraphics(c.get(), out);
}

// The first object from `start` up through its parents with an active handler of kind I.
template <class I>
GameObject* FindHandler(GameObject* start, PointerEventType type) {
    for (GameObject* g = start; g; g = g->Parent()) {
        for (const auto& c : g->Components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->IsActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c.get())) return g;
            if (auto* t = dynamic_cast<PointerTrigger*>(c.get()); t && t->Handles(type)) return g;
        }
    }
    return nullptr;
}

template <class I, class Fn>
void Send(GameObject* target, PointerEventType type, PointerEventData& e, Fn call) {
    if (!target) return;
    const Ref<GameObject> keep(target);
    std::vector<Ref<Component>> comps;
    for (const auto& c : target->Components()) comps.emplace_back(c.get());
    for (const auto& r : comps) {
        Component* c = r.Get();
        if (!c || !keep) continue;
        auto* b = dynamic_cast<Behaviour*>(c);
        if (!b || !b->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c))
            call(*h, e);
        else if (auto* t = dynamic_cast<PointerTrigger*>(c))
            t->Raise(type, e);
    }
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene) {
    Input::Attach(scene);
    tokens_.push_back(scene.AddToSlot(FrameSlot::Input, [this] {
        Layout();
        DispatchPointers();
    }));
    // Before the renderer (order 0), which draws the overlay and clears it: later, the quads of this frame
    // would show one frame late and the first frame would have no interface at all.
    tokens_.push_back(scene.AddToSlot(
        FrameSlot::Render, [this] { Draw(); }, -100));
}

UiSystem::~UiSystem() {
    for (auto t : tokens_) scene_.RemoveFromSlot(t);
}

void UiSystem::Layout() {
#ifdef HM_UI_DRAWS
    // Pointer positions and the layout share one pixel surface: the display's when there is one.
    if (Display::Current()) Input::SetScreenSize(Display::SurfaceSize());
#endif
    const glm::vec2 screen(Input::ScreenSize());
    for (Canvas* c : RootCanvases(scene_)) {
        if (auto* s = c->GetComponent<CanvasScaler>(); s && s->IsActiveAndEnabled())
            c->scaleFactor = s->ComputeScale(screen);
        LayoutTree(c->gameObject());
    }
}

std::vector<Graphic*> UiSystem::Graphics() const {
    std::vector<Graphic*> out;
    for (Canvas* c : RootCanvases(scene_)) CollectGraphics(c->gameObject(), out);
    return out;
}

GameObject* UiSystem::Raycast(glm::vec2 screen) const {
    const auto gs = Graphics();
    for (auto it = gs.rbegin(); it != gs.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        if (RectTransform* rt = g->Rect(); rt && rt->ContainsScreenPoint(screen)) return g->gameObject();
    }
    return nullptr;
}

std::vector<UiQuad> UiSystem::BuildQuads() const {
    std::vector<UiQuad> out;
    for (Graphic* g : Graphics()) g->Build(out);
    return out;
}

void UiSystem::DispatchPointers() {
    if (Input::TouchCount() > 0) {
        for (const Touch& t : Input::Touches()) {
            switch (t.phase) {
                case TouchPhase::Began:
                    Press(t.fingerId, t.position);
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    Move(t.fingerId, t.position);
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    Release(t.fingerId, t.position);
                    break;
            }
        }
        return;
    }
    const glm::vec2 m = Input::MousePosition();
    if (Input::GetMouseButtonDown(0))
        Press(kMousePointer, m);
    else if (Input::GetMouseButton(0))
        Move(kMousePointer, m);
    if (Input::GetMouseButtonUp(0)) Release(kMousePointer, m);
    // A pointer whose release we never saw (its touch vanished) must not keep a drag alive.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (it->first != kMousePointer) {
            const int id = it->first;
            ++it;
            Release(id, pointers_[id].data.position);
        } else {
            ++it;
        }
    }
}

void UiSystem::Press(int id, glm::vec2 at) {
    if (pointers_.count(id)) Release(id, pointers_[id].data.position);
    Pointer& p = pointers_[id];
    p.data = PointerEventData{};
    p.data.pointerId = id;
    p.data.position = p.data.pressPosition = at;
    GameObject* hit = Raycast(at);
    p.data.pointerCurrentRaycast = hit;
    if (!hit) return;
    p.down = FindHandler<IPointerDownHandler>(hit, PointerEventType::PointerDown);
    p.click = FindHandler<IPointerClickHandler>(hit, PointerEventType::PointerClick);
    p.drag = FindHandler<IDragHandler>(hit, PointerEventType::Drag);
    p.data.pointerPress = p.down ? p.down : p.click;
    p.data.pointerDrag = p.drag;
    Send<IPointerDownHandler>(p.down, PointerEventType::PointerDown, p.data,
                              [](IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
}

void UiSystem::Move(int id, glm::vec2 at) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    if (at == p.data.position) return;
    p.data.delta = at - p.data.position;
    p.data.pointerCurrentRaycast = Raycast(at);
    if (!p.dragging && p.drag && glm::length(at - p.data.pressPosition) >= dragThreshold) {
        p.dragging = p.data.dragging = true;
        // The first drag event carries all the movement since the press, so the deltas add up to the whole
        // path.
        p.data.delta = at - p.data.pressPosition;
        p.data.position = at;
        GameObject* begin = FindHandler<IBeginDragHandler>(p.drag.Get(), PointerEventType::BeginDrag);
        if (begin == p.drag.Get())
            Send<IBeginDragHandler>(begin, PointerEventType::BeginDrag, p.data,
                                    [](IBeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
    }
    if (p.dragging) {
        p.data.position = at;
        Send<IDragHandler>(p.drag.Get(), PointerEventType::Drag, p.data,
                           [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
    }
}

void UiSystem::Release(int id, glm::vec2 at) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Move(id, at);
    it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);
    p.data.position = at;
    p.data.delta = glm::vec2(0);
    GameObject* hit = Raycast(at);
    p.data.pointerCurrentRaycast = hit;
    Send<IPointerUpHandler>(p.down.Get(), PointerEventType::PointerUp, p.data,
                            [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
    if (p.click && hit &&
        FindHandler<IPointerClickHandler>(hit, PointerEventType::PointerClick) == p.click.Get())
        Send<IPointerClickHandler>(p.click.Get(), PointerEventType::PointerClick, p.data,
                                   [](IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });
    if (p.dragging)
        Send<IEndDragHandler>(p.drag.Get(), PointerEventType::EndDrag, p.data,
                              [](IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
}

#ifdef HM_UI_DRAWS
void UiSystem::Draw() {
    // Widgets changed during the frame; lay them out again so the picture matches this frame's state.
    Layout();
    // Without a display nobody draws (or clears) the overlay.
    if (!Display::Current()) return;
    const std::vector<UiQuad> quads = BuildQuads();
    if (quads.empty()) return;
    Overlay& overlay = Overlay::Of(scene_);
    const float height = static_cast<float>(Input::ScreenSize().y);
    for (const UiQuad& q : quads) {
        OverlayQuad o;
        // Ours run bottom-left, top-left, top-right, bottom-right with y up; the overlay's start at the
        // top-left and run clockwise with y down.
        static constexpr int kOrder[4] = {1, 2, 3, 0};
        for (int i = 0; i < 4; ++i) {
            o.corners[i] = {q.corners[kOrder[i]].x, height - q.corners[kOrder[i]].y};
            o.uv[i] = q.uv[kOrder[i]];
        }
        o.color = q.color;
        if (q.font) {
            if (!q.font->deviceTexture) {
                const auto& px = q.font->AtlasRgba();
                q.font->deviceTexture = Texture::FromPixels(Font::kAtlasSize, Font::kAtlasSize, px.data());
            }
            o.texture = std::static_pointer_cast<Texture>(q.font->deviceTexture);
        } else if (q.sprite) {
            auto* sprite = const_cast<Sprite*>(q.sprite);
            if (!sprite->deviceTexture && sprite->Width() > 0 && sprite->Height() > 0)
                sprite->deviceTexture =
                    Texture::FromPixels(sprite->Width(), sprite->Height(), sprite->Pixels().data());
            o.texture = std::static_pointer_cast<Texture>(sprite->deviceTexture);
        }
        overlay.Add(o);
    }
}

#else
void UiSystem::Draw() {}
#endif

}  // namespace hm
