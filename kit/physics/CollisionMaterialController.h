#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "kit/objects/BaseEvent.h"
#include "kit/physics/CollisionData.h"

namespace hm {

// An event raised when something of the physics material of that name is hit.
struct MaterialEvent {
    std::string name;
    BoundEvent OnCollide;  // bound in the file: a list of such entries holds no code listeners

    static void Reflect(TypeBuilder<MaterialEvent>& t) {
        t.Field("name", &MaterialEvent::name).Field("OnCollide", &MaterialEvent::OnCollide);
    }
};

// Raises the event named by the physics material of what a sensor touched: a bell that rings one way
// for wood and another for metal. Unless InvokeEveryCollision is set, hitting the same material again
// raises nothing.
class CollisionMaterialController : public Behaviour {
public:
    static constexpr std::string_view instanceSuffix = " (Instance)";

    std::string material;  // the last material name
    bool InvokeEveryCollision = false;
    std::vector<MaterialEvent> MaterialEvents;

    const std::string& Material() const { return material; }
    void SetMaterial(const std::string& m);
    void UpdateMaterial(CollisionData& data);

    static void Reflect(TypeBuilder<CollisionMaterialController>& t);

protected:
    void OnCreate() override;

private:
    std::unordered_map<std::string, std::size_t> eventMap;  // name → index in MaterialEvents
};

}  // namespace hm
