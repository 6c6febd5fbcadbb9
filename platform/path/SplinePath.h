#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace hm {

// A bad path file; the message names the file and the reason.
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A smooth curve through designer points (Catmull-Rom), open or closed, walked by arc length so that a
// follower's speed is the same on long and short segments.
class SplinePath {
public:
    SplinePath() = default;
    SplinePath(std::vector<glm::vec3> points, bool closed);

    // {"closed": false, "points": [[x, y, z], ...]}; throws PathError.
    static std::shared_ptr<const SplinePath> Load(const std::filesystem::path& file);

    const std::vector<glm::vec3>& Points() const { return points_; }
    bool Closed() const { return closed_; }
    float Length() const { return length_; }
    bool Empty() const { return points_.empty(); }

    // Distance along the path; wraps on a closed path, clamps on an open one.
    glm::vec3 PointAt(float distance) const;
    glm::vec3 TangentAt(float distance) const;  // unit length
    float Wrap(float distance) const;

private:
    int SegmentCount() const;
    glm::vec3 Evaluate(float u) const;  // u in [0, SegmentCount()]
    glm::vec3 Derivative(float u) const;
    float ParameterAt(float distance) const;
    void BuildTable();

    std::vector<glm::vec3> points_;
    bool closed_ = false;
    float length_ = 0;
    std::vector<float> tableDistance_;  // cumulative length at evenly spaced parameters
    float tableStep_ = 1;
};

}  // namespace hm
