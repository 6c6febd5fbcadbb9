#include "engine/physics/PhysicsMaterialLibrary.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterialTable.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {

// Below this sliding speed (m/s) a contact counts as sticking and static friction holds it.
constexpr float kStickingSpeed = 0.05f;

const PhysicsMaterial& SurfaceOf(const btCollisionObjectWrapper* w) {
    // Every collider's shape carries its collider, also as the child of a compound; query probes carry
    // nothing.
    const auto* c = static_cast<const Collider*>(w->getCollisionShape()->getUserPointer());
    return c ? c->Surface() : PhysicsMaterial::Default();
}

// Why an entry of the table cannot be used, or empty.
std::string Fault(const PhysicsMaterial& m) {
    auto bad = [](float v) { return !std::isfinite(v) || v < 0; };
    std::ostringstream why;
    if (m.name.empty())
        why << "a material without a name";
    else if (bad(m.dynamicFriction))
        why << "dynamicFriction " << m.dynamicFriction << " is negative";
    else if (bad(m.staticFriction))
        why << "staticFriction " << m.staticFriction << " is negative";
    else if (bad(m.bounciness) || m.bounciness > 1)
        why << "bounciness " << m.bounciness << " is outside 0 to 1";
    else if (bad(m.rollingFriction))
        why << "rollingFriction " << m.rollingFriction << " is negative";
    return why.str();
}

}  // namespace

// The body's linear velocity from before the step: Bullet has already added this step's gravity when it
// asks, and on a slope that alone would read as sliding.
btVector3 PhysicsMaterialLibrary::VelocityAt(const btCollisionObjectWrapper* w, const btVector3& point) {
    const btRigidBody* b = btRigidBody::upcast(w->getCollisionObject());
    const PhysicsObjectTag* tag = TagOf(w->getCollisionObject());
    if (!b || !tag || !tag->body) return btVector3(0, 0, 0);
    return ToBt(tag->body->preStepVelocity_) +
           b->getAngularVelocity().cross(point - b->getCenterOfMassPosition());
}

bool PhysicsMaterialLibrary::CombineSurfaces(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                             int, const btCollisionObjectWrapper* w1, int, int) {
    const PhysicsMaterial& m0 = SurfaceOf(w0);
    const PhysicsMaterial& m1 = SurfaceOf(w1);
    const btVector3 at = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
    const btVector3 relative = VelocityAt(w0, at) - VelocityAt(w1, at);
    const btVector3& n = cp.m_normalWorldOnB;
    const bool sticking = (relative - n * n.dot(relative)).length2() < kStickingSpeed * kStickingSpeed;
    cp.m_combinedFriction =
        PhysicsMaterial::Combine(sticking ? m0.staticFriction : m0.dynamicFriction, m0.frictionCombine,
                                 sticking ? m1.staticFriction : m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicsMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    // Rolling resistance comes from either side giving way, so the softer surface rules (a bare floor does
    // not undo a limb's). Bullet brakes rolling and spinning on the spot alike with this lever.
    cp.m_combinedRollingFriction = cp.m_combinedSpinningFriction =
        std::max(m0.rollingFriction, m1.rollingFriction);
    return true;
}

void PhysicsMaterialLibrary::InstallCombiner() {
    gContactAddedCallback = CombineSurfaces;
}

void PhysicsMaterialLibrary::Load() {
    named_.emplace();
    const PhysicsMaterialTable* table = nullptr;
    try {
        table = Assets::LoadData<PhysicsMaterialTable>(PhysicsMaterialTable::kPath);
    } catch (const AssetError& e) {
        Log::Error(std::string(e.what()) + "; colliders use the default physics material");
        tableUnreadable_ = true;
        return;
    }
    for (std::size_t i = 0; i < table->materials.size(); ++i) {
        const PhysicsMaterial& m = table->materials[i];
        std::string fault = Fault(m);
        if (fault.empty() && named_->count(m.name)) fault = "a second material named '" + m.name + "'";
        if (!fault.empty()) {
            Log::Error(std::string(PhysicsMaterialTable::kPath) + ": /materials/" + std::to_string(i) + ": " +
                       fault + "; colliders naming it use the default physics material");
            reportedUnknown_.insert(m.name);
            continue;
        }
        named_->emplace(m.name, m);
    }
}

const PhysicsMaterial& PhysicsMaterialLibrary::Resolve(const Collider& c) {
    if (c.material.empty()) return PhysicsMaterial::Default();
    if (!named_) Load();
    if (auto it = named_->find(c.material); it != named_->end()) return it->second;
    // An unreadable table has been reported already; every name is unknown then.
    if (!tableUnreadable_ && reportedUnknown_.insert(c.material).second)
        Log::Warning("Physics material '" + c.material + "' of the collider on '" + c.gameObject()->Name() +
                     "' is not in " + PhysicsMaterialTable::kPath + "; the default physics material is used");
    return PhysicsMaterial::Default();
}

}  // namespace hm
