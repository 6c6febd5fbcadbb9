#pragma once
// Private to engine/physics: the material names of one world's colliders, resolved against the table.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/physics/PhysicsMaterial.h"

class btManifoldPoint;
class btVector3;
struct btCollisionObjectWrapper;

namespace hm {

class Collider;

class PhysicsMaterialLibrary {
public:
    // The values for the collider's material name. The table is read when the first name is asked for;
    // a table that cannot be read, an entry with impossible values and a name the table does not hold
    // each write one log line, and the collider gets the default.
    const PhysicsMaterial& Resolve(const Collider& c);

    // Makes Bullet ask the materials of two colliders for every contact point it adds between them;
    // the collision objects that want this carry CF_CUSTOM_MATERIAL_CALLBACK.
    static void InstallCombiner();

private:
    void Load();
    static bool CombineSurfaces(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                const btCollisionObjectWrapper* w1, int, int);
    static btVector3 VelocityAt(const btCollisionObjectWrapper* w, const btVector3& point);

    std::optional<std::map<std::string, PhysicsMaterial, std::less<>>> named_;
    std::set<std::string, std::less<>> reportedUnknown_;
    bool tableUnreadable_ = false;
};

}  // namespace hm
