/*
 * Copies its colour fields to a renderer every frame. OnFirstFrame looks the renderer up once and
 * notes whether it is a line; OnFrame then takes the line path or the material path. The setters
 * and anything that drives the fields only store values, which show at the next OnFrame.
 */
#include "kit/objects/ObjectColorVisual.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

namespace hm {

void ObjectColorVisual::OnFirstFrame() {
    renderer = gameObject()->GetComponent<Renderer>();
    // A renderer of another kind, or none at all, leaves this empty, which sends OnFrame down the
    // material path.
    lineRenderer = dynamic_cast<LineRenderer*>(renderer.Get());
    if (!renderer)
        Log::Error("ObjectColorVisual on \"" + gameObject()->Name() + "\": no renderer on the object");
}

void ObjectColorVisual::OnFrame() {
    if (LineRenderer* line = lineRenderer.Get()) {
        line->startColor = AlbedoColor;
        line->endColor = AlbedoColor;
        return;
    }
    Renderer* r = renderer.Get();
    if (!r) return;
    auto& materials = r->GetMaterials();
    // The range tests must stay ahead of the lookup, which would otherwise index outside the list.
    if (MaterialSlot < 0 || MaterialSlot >= static_cast<int>(materials.size()) || !materials[MaterialSlot]) {
        // Said once: the slot is part of the object's design, not something that changes by itself.
        if (!slotReported_)
            Log::Error("ObjectColorVisual on \"" + gameObject()->Name() + "\": no material in slot " +
                       std::to_string(MaterialSlot));
        // Never reset, so a later failure of the slot on this component is not logged again.
        slotReported_ = true;
        return;
    }
    Material& m = *materials[MaterialSlot];
    m.color = AlbedoColor;
    // The power scales all four components: (1, 0.5, 0, 1) at 0.5 becomes (0.5, 0.25, 0, 0.5).
    m.emissionColor = EmissionColor * EmissionPower;
}

void ObjectColorVisual::Reflect(TypeBuilder<ObjectColorVisual>& t) {
    t.Base<Behaviour>();
    t.Field("MaterialSlot", &ObjectColorVisual::MaterialSlot)
        .Field("AlbedoColor", &ObjectColorVisual::AlbedoColor)
        .Field("EmissionColor", &ObjectColorVisual::EmissionColor)
        .Field("EmissionPower", &ObjectColorVisual::EmissionPower)
        .Mark("range", "0 1")  // a slider in the authoring tool
        .Mark("within", "0 1")
        .Field("renderer", &ObjectColorVisual::renderer)
        .Field("lineRenderer", &ObjectColorVisual::lineRenderer);
    t.Method("SetAlbedoColor", &ObjectColorVisual::SetAlbedoColor)
        .Method("SetEmissionPower", &ObjectColorVisual::SetEmissionPower);
}

}  // namespace hm
