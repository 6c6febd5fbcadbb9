#pragma once
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace hm {

enum class PointerEventType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// What a pointer handler receives. Positions are screen pixels (origin bottom-left).
struct PointerEventData {
    int pointerId = 0;  // finger id; -1 for the mouse
    glm::vec2 position{0};
    glm::vec2 delta{0};  // movement since the previous event of this pointer
    glm::vec2 pressPosition{0};
    bool dragging = false;
    Ref<GameObject> pointerPress;           // the object that took the down event
    Ref<GameObject> pointerDrag;            // the object that takes the drag events
    Ref<GameObject> pointerCurrentRaycast;  // the top-most widget under the pointer now
};

// Behaviours implement these to receive pointer events; the event system looks for the first object,
// from the top-most widget under the pointer up through its parents, with a handler of each kind.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace hm

HM_ENUM_NAMES(hm::PointerEventType, {"PointerDown", hm::PointerEventType::PointerDown},
              {"PointerUp", hm::PointerEventType::PointerUp},
              {"PointerClick", hm::PointerEventType::PointerClick},
              {"BeginDrag", hm::PointerEventType::BeginDrag}, {"Drag", hm::PointerEventType::Drag},
              {"EndDrag", hm::PointerEventType::EndDrag})
