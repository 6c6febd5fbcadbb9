#pragma once
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace hm {

class LineRenderer;
class Renderer;

// Paints the renderer on its object every frame, so that animations and parameter links can drive
// the colours: a line from end to end in AlbedoColor; any other renderer's own copy of the material
// in slot MaterialSlot gets AlbedoColor and an emission of EmissionColor × EmissionPower.
class ObjectColorVisual : public Behaviour {
public:
    int MaterialSlot = 0;
    glm::vec4 AlbedoColor{1};
    glm::vec4 EmissionColor{1};
    float EmissionPower = 0;  // 0 … 1 in the authoring tool
    Ref<Renderer> renderer;
    Ref<LineRenderer> lineRenderer;

    // For bound calls: a button that turns a lamp red, a slider that brightens it.
    void SetAlbedoColor(const glm::vec4& c) { AlbedoColor = c; }
    void SetEmissionPower(float power) { EmissionPower = power; }

    static void Reflect(TypeBuilder<ObjectColorVisual>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool slotReported_ = false;
};

}  // namespace hm
