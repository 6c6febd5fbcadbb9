/*
 * Stores an object's pose relative to its parent and works out the world pose from it on demand.
 * Setters write the local values, converting from world space where needed, and then call
 * MarkMoved; readers go through UpdateWorld, which pulls in the parent chain and caches the result
 * until the next move. The hierarchy itself lives in the game objects and the scene's root list,
 * so reparenting hands ownership from one list to another and then refreshes pose, activity and
 * hooks in that order.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace hm {

// The local pose, as files give it on an object (no "type": the transform comes with every object).
void Transform::Reflect(TypeBuilder<Transform>& t) {
    // Bound to the accessors rather than the fields, so a value written this way is normalised
    // where needed and marks the subtree as moved.
    t.Property("position", &Transform::LocalPosition, &Transform::SetLocalPosition);
    t.Property("rotation", &Transform::LocalRotation, &Transform::SetLocalRotation);
    t.Property("scale", &Transform::LocalScale, &Transform::SetLocalScale).Mark("uniform", "3");
}

// Both flags below hold for a whole subtree whenever they hold for its top: a transform's world pose is
// worked out only once its parent's is, and a read stamp counts as read for the ancestors too. So a move
// that finds a transform with its world pose still to work out and its stamp moved since anyone last read
// it has nothing to tell that subtree, and stops there: an animated skeleton marks each bone once a frame,
// not once per moved ancestor and property.
void Transform::MarkMoved() {
    if (dirty_ && stampUnread_) return;
    ++stamp_;
    dirty_ = true;
    stampUnread_ = true;
    for (const auto& ch : gameObject()->Children()) ch->transform()->MarkMoved();
}

// Whoever read this stamp must see the next move of any ancestor, so none of them may stop a move short.
void Transform::MarkStampRead() const {
    // The walk may stop at the first stamp already read, because the ancestors of a read stamp
    // count as read too.
    for (const Transform* t = this; t && t->stampUnread_; t = t->Parent()) t->stampUnread_ = false;
}

namespace {
// Every transform matrix here is rotation, scale and translation, so its bottom row is (0, 0, 0, 1). The
// products below skip what that row makes zero; every animated bone and moved body runs them each frame.
// The sums keep glm's order, so the results are the same numbers glm's general products give.
glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    // Builds translation * rotation * scale: each rotation column is stretched by its own axis'
    // scale, so scale acts first. With no rotation, scale 2 and position (5, 0, 0), the point (1,
    // 0, 0) lands on (7, 0, 0).
    glm::mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1);
    return m;
}

glm::mat4 AffineProduct(const glm::mat4& a, const glm::mat4& b) {
    const glm::vec3 a0(a[0]), a1(a[1]), a2(a[2]), a3(a[3]);
    glm::mat4 r;
    for (int j = 0; j < 3; ++j) r[j] = glm::vec4(a0 * b[j][0] + a1 * b[j][1] + a2 * b[j][2], 0);
    // Only this column adds a3: b's translation has w = 1, while its three axis columns have w =
    // 0.
    r[3] = glm::vec4(a0 * b[3][0] + a1 * b[3][1] + a2 * b[3][2] + a3, 1);
    return r;
}
}  // namespace

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    const glm::mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    if (Transform* p = Parent()) {
        // LocalToWorld brings the parent up to date first, so the recursion climbs until it meets
        // a clean ancestor or the root. A parent at (10, 0, 0) with scale 2 puts a child at local
        // (1, 0, 0) on world (12, 0, 0).
        world_ = AffineProduct(p->LocalToWorld(), local);
        // Kept apart from the matrix, whose columns also carry scale. Normalising stops rounding
        // error from building up down a deep chain.
        worldRotation_ = glm::normalize(p->Rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkMoved();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    MarkMoved();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkMoved();
}
void Transform::SetLocalPose(const glm::vec3& p, const glm::quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkMoved();
}
glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

// The reference is to the cached matrix, so its contents change when the transform moves and is
// read again; copy it to keep an old pose.
const glm::mat4& Transform::LocalToWorld() const {
    UpdateWorld();
    return world_;
}
glm::mat4 Transform::WorldToLocal() const {
    // Inverted anew on each call, not cached. It needs a non-zero scale on each axis up to the
    // root, as the matrix has no inverse otherwise.
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
    if (Transform* parent = Parent())
        localPosition_ = parent->InverseTransformPoint(p);
    else
        localPosition_ = p;
    MarkMoved();
}

glm::quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

// World rotation is parent * local, so the local part is the parent's inverse times q.
void Transform::SetRotation(const glm::quat& q) {
    if (Transform* parent = Parent())
        localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * q);
    else
        localRotation_ = glm::normalize(q);
    MarkMoved();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    if (Transform* parent = Parent()) {
        localPosition_ = parent->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkMoved();
}

void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}

glm::vec3 Transform::LossyScale() const {
    const glm::mat4& m = LocalToWorld();
    // Taking the world rotation out of the matrix leaves the scale on the diagonal. Under a parent
    // scaled (2, 1, 1), a child turned 90 degrees about z reads (1, 2, 1). Turned 45 degrees it
    // reads (1.5, 1.5, 1): the skew sits off the diagonal and is dropped.
    glm::mat3 r = glm::mat3_cast(glm::inverse(Rotation())) * glm::mat3(m);
    return {r[0][0], r[1][1], r[2][2]};
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
void Transform::SetForward(const glm::vec3& f) {
    SetRotation(LookRotation(f, glm::vec3(0, 1, 0)));
}
void Transform::SetUp(const glm::vec3& up) {
    // The shortest turn from world up to the given direction; the previous heading is not kept.
    // The direction must not be zero, since it is normalised.
    glm::quat q = glm::rotation(glm::vec3(0, 1, 0), glm::normalize(up));
    SetRotation(q);
}

// Points take position, rotation and scale; directions only rotation; vectors rotation and scale.
// At position (5, 0, 0) with scale 2 and no rotation, (1, 0, 0) becomes (7, 0, 0), (1, 0, 0) and
// (2, 0, 0) respectively.
glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorld() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return Rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(Rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    return glm::vec3(LocalToWorld() * glm::vec4(v, 0));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(WorldToLocal() * glm::vec4(v, 0));
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    // A Self delta is turned but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& euler, Space space) {
    glm::quat q = EulerToQuat(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point and the orientation turn by the same q. An object at (1, 0, 0)
    // turned 90 degrees about z around the origin ends at (0, 1, 0).
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 d = target - Position();
    // A target at the object's own position gives no direction to face, so the rotation stays as
    // it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, up));
}

Transform* Transform::Parent() const {
    GameObject* p = gameObject()->Parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* go = gameObject();
    GameObject* newParent = parent ? parent->gameObject() : nullptr;
    if (newParent == go->Parent()) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // The world pose has to be read before Release, while the old parent still defines it.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    Scene* scene = go->scene();
    GameObject* oldParent = go->Parent();
    auto owned = scene->Release(go);
    // A new parent may belong to another scene, which then takes ownership; without a parent the
    // object becomes a root of its present scene.
    Scene* target = newParent ? newParent->scene() : scene;
    target->Adopt(std::move(owned), newParent);
    // Otherwise the local numbers stay as they are and the object moves in the world to wherever
    // the new parent puts it.
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(pos);
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * rot);
            glm::vec3 ps = parent->LossyScale();
            // World scale 3 under a parent of scale 2 gives local 1.5; an axis where the parent's
            // scale is 0 gets 0 instead of a division by zero.
            localScale_ = {ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                           ps.z != 0 ? scale.z / ps.z : 0};
        } else {
            localPosition_ = pos;
            localRotation_ = rot;
            localScale_ = scale;
        }
    }
    // Needed even when the local pose is unchanged, since the world pose now hangs on another
    // parent.
    MarkMoved();
    go->RefreshActive(newParent ? newParent->ActiveInHierarchy() : true);
    // Hooks run last, when parent, pose and active state are settled, and skip components whose
    // creation has not run yet.
    for (const auto& c : go->Components())
        if (c->Created()) c->OnParentChanged();
    for (GameObject* p : {oldParent, newParent})
        if (p)
            for (const auto& c : p->Components())
                if (c->Created()) c->OnChildrenChanged();
}

int Transform::ChildCount() const {
    return static_cast<int>(gameObject()->Children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& ch = gameObject()->Children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[index]->transform();
}

// Walks down one name at a time, inactive children included. Empty parts are skipped, so "A//B"
// equals "A/B" and an empty path gives this transform. The first child of a matching name is taken
// for good: if a second "A" holds the "B", the result is null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& ch : cur->gameObject()->Children())
            if (ch->Name() == part) {
                next = ch->transform();
                break;
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::SiblingIndex() const {
    GameObject* go = gameObject();
    const auto& list = go->Parent() ? go->Parent()->Children() : go->scene()->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    auto& list = go->Parent() ? go->Parent()->children_ : go->scene()->roots_;
    int from = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == index) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index is the final place, counted after the removal: moving A to 2 in A B C D leaves B C
    // D, then B C A D.
    list.insert(list.begin() + index, std::move(owned));
    if (GameObject* p = go->Parent())
        for (const auto& c : p->Components())
            if (c->Created()) c->OnChildrenChanged();
}

void Transform::SetAsLastSibling() {
    // SetSiblingIndex clamps this to the last place.
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on that
    // to refuse an object as its own parent.
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
    while (ChildCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

namespace {

GameObject* FindActiveByName(GameObject* obj, std::string_view name) {
    // Nothing below an inactive object is active in the hierarchy, so the whole branch can be
    // skipped.
    if (!obj->ActiveInHierarchy()) return nullptr;
    if (obj->Name() == name) return obj;
    for (const auto& ch : obj->Children())
        if (GameObject* g = FindActiveByName(ch.get(), name)) return g;
    return nullptr;
}

}  // namespace

// A leading slash searches the scene, and only active objects count: "/A/B" is followed from the
// roots, while "/A" matches that name at any depth, a parent before its children. Other paths
// start at t, may climb with "..", and can end on an inactive object; they give null when t is
// null.
Transform* Transform::FindByPath(Transform* t, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        Scene* scene = t ? t->scene() : Scene::Current();
        if (!scene) return nullptr;
        const std::string_view rest = path.substr(1);
        if (rest.find('/') != std::string_view::npos) {
            GameObject* g = scene->Find(rest);
            return g && g->ActiveInHierarchy() ? g->transform() : nullptr;
        }
        for (GameObject* root : scene->Roots())
            if (GameObject* g = FindActiveByName(root, rest)) return g->transform();
        return nullptr;
    }
    Transform* cur = t;
    while (cur) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        cur = segment == ".." ? cur->Parent() : cur->Find(segment);
        // Must come before the cut below: npos + 1 wraps to 0, and the same path would be walked
        // again.
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur;
}

}  // namespace hm
