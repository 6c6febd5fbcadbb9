#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm {

// World convention: +X right, +Y up, +Z forward. Euler angles are degrees, applied Z, then X, then Y
// (roll, pitch, yaw), which is what designers type into level files.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)

// The rotation whose +Z points along `forward` and whose +Y is as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

// Rotates `from` towards `to` by at most `maxDegrees`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
float AngleBetween(const glm::quat& a, const glm::quat& b);                            // degrees
float AngleBetween(const glm::vec3& a, const glm::vec3& b);                            // degrees
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);  // degrees
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float InverseLerp(float a, float b, float v);

// Counters a player sees (money, level numbers) stop at the limits of int instead of wrapping round.
int SaturatingAdd(int a, int b);
int SaturatingMultiply(int a, int b);

}  // namespace hm
