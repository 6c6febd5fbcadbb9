#pragma once
#include "engine/core/Behaviour.h"
#include "engine/ui/Label.h"

namespace hm {

class RectTransform;

// Lays its active children out in a row, left to right, inside its padding. With childControlWidth
// and childForceExpandWidth the row's width is shared equally among them; otherwise each keeps its
// width and the row is placed by childAlignment. Heights likewise with the Height flags.
class HorizontalLayoutGroup final : public Behaviour {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    ~HorizontalLayoutGroup() override;
    // Places the children now; the interface system calls it every frame, parents before children.
    void Apply();
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm
