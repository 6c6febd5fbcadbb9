#pragma once
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace hm {

enum class Space { World, Self };

// Position, rotation and scale relative to the parent, and the place in the hierarchy. The world pose is
// computed lazily and cached until this transform or an ancestor moves.
class Transform final : public Component {
public:
    // Pose
    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalPose(const glm::vec3& p, const glm::quat& q);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const;
    glm::vec3 Up() const;
    glm::vec3 Right() const;
    void SetForward(const glm::vec3& forward);  // keeps world up as close as it can
    void SetUp(const glm::vec3& up);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;  // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;  // rotation and scale
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Bumped whenever the world pose of this transform changes (its own move or an ancestor's).
    std::uint64_t ChangeStamp() const {
        if (stampUnread_) MarkStampRead();
        return stamp_;
    }

    // Hierarchy
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // "a/b/c" relative to this transform; nullptr when any step is missing.
    Transform* Find(std::string_view path) const;
    // Like Find, and ".." climbs to the parent; a path starting with "/" names an active object of t's
    // scene (a top-level path "/Root/Child", or a bare name found anywhere). nullptr when any step is
    // missing or there is no `t` to walk from.
    static Transform* FindByPath(Transform* t, std::string_view path);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    Transform* Root() const;
    void DetachChildren();

    static void Reflect(TypeBuilder<Transform>& t);

private:
    friend class GameObject;
    friend class Scene;
    void MarkMoved();
    void MarkStampRead() const;
    void UpdateWorld() const;

    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};

    mutable glm::mat4 world_{1};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    // The stamp moved and nobody has read it, or a descendant's, since: a further move need not move it.
    mutable bool stampUnread_ = true;
    std::uint64_t stamp_ = 1;
};

}  // namespace hm
