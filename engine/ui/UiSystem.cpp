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
#include "engine/ui/QuadTexture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace hm {

namespace {

constexpr int kMousePointer = -1;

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
        // Pointers hit what the last frame showed, as laid out for it; only an interface not laid out
        // yet, or one whose screen changed, is laid out here first.
        if (!laidOut_ || ScreenSize() != laidOutScreen_) Layout();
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

glm::ivec2 UiSystem::ScreenSize() {
#ifdef HM_UI_DRAWS
    // Pointer positions and the layout share one pixel surface: the display's when there is one.
    if (Display::Current()) Input::SetScreenSize(Display::SurfaceSize());
#endif
    return Input::ScreenSize();
}

void UiSystem::AddCanvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    StructureChanged();
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
    std::erase(canvases_, canvas);
    StructureChanged();
}

void UiSystem::Collect(GameObject* g) const {
    if (!g->ActiveInHierarchy()) return;
    Node n{nullptr, nullptr, nullptr};
    for (const auto& c : g->Components()) {
        Component* comp = c.get();
        if (auto* rt = dynamic_cast<RectTransform*>(comp)) {
            if (!n.rect) n.rect = rt;
        } else if (auto* gr = dynamic_cast<Graphic*>(comp)) {
            if (gr->IsActiveAndEnabled()) treeGraphics_.push_back(gr);
        } else if (auto* f = dynamic_cast<AspectRatioFitter*>(comp)) {
            if (!n.fitter && f->IsActiveAndEnabled()) n.fitter = f;
        } else if (auto* h = dynamic_cast<HorizontalLayoutGroup*>(comp)) {
            if (!n.group && h->IsActiveAndEnabled()) n.group = h;
        }
    }
    if (n.rect) nodes_.push_back(n);
    for (const auto& ch : g->Children()) Collect(ch.get());
}

void UiSystem::Refresh() const {
    bool reorder = false;
    if (builtAt_ != epoch_) {
        roots_.clear();
        nodes_.clear();
        treeGraphics_.clear();
        for (Canvas* c : canvases_) {
            if (!c->IsActiveAndEnabled() || !c->IsRoot()) continue;
            Root r{c, nullptr, nodes_.size(), 0, treeGraphics_.size(), 0, c->InWorld()};
            if (auto* s = c->GetComponent<CanvasScaler>(); !r.world && s && s->IsActiveAndEnabled())
                r.scaler = s;
            Collect(c->gameObject());
            r.nodesEnd = nodes_.size();
            r.graphicsEnd = treeGraphics_.size();
            roots_.push_back(r);
        }
        builtAt_ = epoch_;
        reorder = true;
    }
    // Sorting orders are plain fields, so they are checked every time; a stable insertion sort keeps
    // canvases of one order as they are and costs nothing when nothing moved.
    for (std::size_t i = 1; i < roots_.size(); ++i)
        for (std::size_t k = i; k > 0 && roots_[k].canvas->sortingOrder < roots_[k - 1].canvas->sortingOrder;
             --k) {
            std::swap(roots_[k], roots_[k - 1]);
            reorder = true;
        }
    if (reorder) {
        graphics_.clear();
        for (const Root& r : roots_)
            if (!r.world)
                graphics_.insert(graphics_.end(),
                                 treeGraphics_.begin() + static_cast<std::ptrdiff_t>(r.graphicsBegin),
                                 treeGraphics_.begin() + static_cast<std::ptrdiff_t>(r.graphicsEnd));
    }
}

void UiSystem::Layout() {
    const glm::ivec2 size = ScreenSize();
    const glm::vec2 screen(size);
    Refresh();
    layoutPass_ = RectTransform::BeginLayoutPass();
    // A rect refreshed here stays as it is for the rest of the pass: fitters change only their own rect
    // and groups only their children, both before those are refreshed. So the fitters and groups that
    // read a parent's size need not look up through its parents again.
    const RectTransform::TrustedLayout trusted(layoutPass_);
    for (const Root& r : roots_) {
        if (r.scaler) r.canvas->scaleFactor = r.scaler->ComputeScale(screen);
        // Parents come before their children, so each rect is solved against its parent's final state
        // after the parent's fitter and layout group have placed it.
        for (std::size_t i = r.nodesBegin; i < r.nodesEnd; ++i) {
            const Node& n = nodes_[i];
            if (n.fitter) n.fitter->Apply();
            if (n.group) n.group->Apply();
            n.rect->Refresh(layoutPass_);
        }
    }
    laidOut_ = true;
    laidOutScreen_ = size;
}

const std::vector<Graphic*>& UiSystem::Graphics() const {
    Refresh();
    return graphics_;
}

GameObject* UiSystem::Raycast(glm::vec2 screen) const {
    const std::vector<Graphic*>& gs = Graphics();
    for (auto it = gs.rbegin(); it != gs.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        if (RectTransform* rt = g->Rect(); rt && rt->ContainsScreenPoint(screen)) return g->gameObject();
    }
    return nullptr;
}

void UiSystem::BuildQuads(std::vector<UiQuad>& out) const {
    out.clear();
    for (Graphic* g : Graphics()) {
        // An invisible graphic (a bare hit area, a faded-out panel) takes pointers but draws nothing.
        if (g->color.a * g->tint.a <= 0) continue;
        g->Build(out);
    }
}

void UiSystem::BuildQuads(const Canvas& world, std::vector<UiQuad>& out) const {
    out.clear();
    Refresh();
    for (const Root& r : roots_) {
        if (r.canvas != &world) continue;
        for (std::size_t i = r.graphicsBegin; i < r.graphicsEnd; ++i) {
            Graphic* g = treeGraphics_[i];
            if (g->color.a * g->tint.a > 0) g->Build(out);
        }
    }
}

bool UiSystem::BuildStamps(const Canvas& world, std::vector<std::uint64_t>& out) const {
    out.clear();
    Refresh();
    out.push_back(epoch_);
    bool known = true;
    for (const Root& r : roots_) {
        if (r.canvas != &world) continue;
        for (std::size_t i = r.graphicsBegin; i < r.graphicsEnd; ++i) {
            const std::uint64_t s = treeGraphics_[i]->BuildStamp();
            known = known && s != 0;
            out.push_back(s);
        }
    }
    return known;
}

std::vector<UiQuad> UiSystem::BuildQuads() const {
    std::vector<UiQuad> out;
    BuildQuads(out);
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
std::shared_ptr<Texture> QuadTexture(const UiQuad& q) {
    if (q.font) {
        if (!q.font->deviceTexture) {
            const auto& px = q.font->AtlasRgba();
            q.font->deviceTexture = Texture::FromPixels(Font::kAtlasSize, Font::kAtlasSize, px.data());
        }
        return std::static_pointer_cast<Texture>(q.font->deviceTexture);
    }
    if (q.sprite) {
        auto* sprite = const_cast<Sprite*>(q.sprite);
        if (!sprite->deviceTexture && sprite->Width() > 0 && sprite->Height() > 0) {
            auto texture = Texture::FromPixels(sprite->Width(), sprite->Height(), sprite->Pixels().data());
            // A picture never tiles: filtering at an edge must not bring in the opposite one.
            texture->wrap = TextureWrap::Clamp;
            sprite->deviceTexture = texture;
        }
        return std::static_pointer_cast<Texture>(sprite->deviceTexture);
    }
    return nullptr;
}

void UiSystem::Draw() {
    // Widgets changed during the frame; lay them out so the picture matches this frame's state.
    Layout();
    // Without a display nobody draws (or clears) the overlay.
    if (!Display::Current()) return;
    {
        // Nothing a rect stands on can change between the layout just done and the end of this.
        const RectTransform::TrustedLayout trusted(layoutPass_);
        BuildQuads(quads_);
    }
    if (quads_.empty()) return;
    Overlay& overlay = Overlay::Of(scene_);
    const glm::vec2 screen(Input::ScreenSize());
    for (const UiQuad& q : quads_) {
        glm::vec2 lo = q.corners[0], hi = q.corners[0];
        for (const glm::vec2& c : q.corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        if (hi.x <= 0 || hi.y <= 0 || lo.x >= screen.x || lo.y >= screen.y) continue;  // off the screen
        OverlayQuad o;
        // Ours run bottom-left, top-left, top-right, bottom-right with y up; the overlay's start at the
        // top-left and run clockwise with y down.
        static constexpr int kOrder[4] = {1, 2, 3, 0};
        for (int i = 0; i < 4; ++i) {
            o.corners[i] = {q.corners[kOrder[i]].x, screen.y - q.corners[kOrder[i]].y};
            o.uv[i] = q.uv[kOrder[i]];
        }
        o.color = q.color;
        o.texture = QuadTexture(q);
        overlay.Add(o);
    }
}

#else
void UiSystem::Draw() {
    Layout();
}
#endif

}  // namespace hm
