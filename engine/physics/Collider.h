#pragma once
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Bounds.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/RaycastHit.h"

class btCollisionShape;
class btCollisionObject;

namespace hm {

class PhysicsWorld;
class Rigidbody;
struct PhysicsObjectTag;

// A shape on a game object. A collider belongs to the nearest rigid body on its object or above it;
// without one it is static. Triggers report overlaps instead of making contacts.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    glm::vec3 Center() const { return center_; }
    void SetCenter(const glm::vec3& c);
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // The name of a physics material in PhysicsMaterialTable::kPath; the game also picks sounds and
    // effects by it. Read when the collider joins the simulation (enabled, or its shape rebuilt).
    std::string material;
    // The friction and bounciness the name resolved to (the default material when it is empty or
    // unknown).
    const PhysicsMaterial& Surface() const { return surface_; }

    Rigidbody* AttachedRigidbody() const;
    Bounds GetBounds() const;
    // The point of the shape nearest to `point` (world space); `point` itself when it is inside.
    glm::vec3 ClosestPoint(const glm::vec3& point) const;
    // A ray against this collider alone, whatever lies in front of it, its layer or whether it is a
    // trigger. Nothing while the collider takes no part in the simulation (off, or its object inactive).
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance) const;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;
    // The shape at the given (absolute) world scale, centred on its own origin.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const = 0;
    // Nearest point in the collider's unscaled local frame (origin at the centre).
    virtual glm::vec3 LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const = 0;
    // Called by size setters: the world rebuilds the shape.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class PhysicsContacts;
    friend class Rigidbody;
    // The centre of the shape in world space and the collider's world rotation.
    void WorldPose(glm::vec3& position, glm::quat& rotation) const;

    glm::vec3 center_{0};
    bool isTrigger_ = false;
    PhysicsMaterial surface_;

    PhysicsWorld* world_ = nullptr;  // set while the collider takes part in the simulation
    Rigidbody* body_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // own object when static or a trigger
    std::unique_ptr<PhysicsObjectTag> tag_;
    glm::vec3 offsetPosition_{0};  // pose relative to the body
    glm::quat offsetRotation_{1, 0, 0, 0};
    std::uint64_t stamp_ = 0;
    std::uint64_t placedStamp_ = 0;  // a trigger on a body: the body's stamp when it was last placed
    int childIndex_ = -1;
};

}  // namespace hm
