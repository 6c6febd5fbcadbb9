/*
 * Evaluates a Catmull-Rom curve by distance instead of by its raw parameter, whose speed varies
 * with segment length. Construction samples the curve into a table of cumulative lengths; a query
 * wraps or clamps the distance, looks up the parameter in that table and evaluates the curve
 * there. The parameter counts segments, so its whole part picks a segment and its fraction the
 * place within it. Loading checks the file's shape first and reports each problem as a PathError.
 */
#include "platform/path/SplinePath.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

namespace hm {

namespace {
constexpr int kSamplesPerSegment = 64;
}

SplinePath::SplinePath(std::vector<glm::vec3> points, bool closed)
    : points_(std::move(points)), closed_(closed) {
    BuildTable();
}

std::shared_ptr<const SplinePath> SplinePath::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file);
    if (!in) throw PathError(name + ": cannot open the path file");
    nlohmann::json j;
    try {
        // Parser errors are rethrown as PathError so that callers have one type to catch.
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw PathError(name + ": not valid JSON (" + e.what() + ")");
    }
    if (!j.is_object() || !j.contains("points") || !j["points"].is_array())
        throw PathError(name + ": expected an object with a \"points\" list");
    std::vector<glm::vec3> pts;
    for (std::size_t i = 0; i < j["points"].size(); ++i) {
        const auto& p = j["points"][i];
        if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
            throw PathError(name + ": points/" + std::to_string(i) + " is not three numbers");
        pts.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    if (pts.size() < 2) throw PathError(name + ": a path needs at least two points");
    bool closed = false;
    if (j.contains("closed")) {
        if (!j["closed"].is_boolean()) throw PathError(name + ": \"closed\" must be true or false");
        closed = j["closed"].get<bool>();
    }
    return std::make_shared<const SplinePath>(std::move(pts), closed);
}

int SplinePath::SegmentCount() const {
    const int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    // A closed path has one more segment, from the last point back to the first: four points give
    // 4 segments closed and 3 open.
    return closed_ ? n : n - 1;
}

glm::vec3 SplinePath::Evaluate(float u) const {
    const int n = static_cast<int>(points_.size());
    if (n == 0) return glm::vec3(0);
    if (n == 1) return points_[0];
    const int segs = SegmentCount();
    // The upper clamp lets the end of the curve belong to the last segment: with 3 segments, u = 3
    // gives i = 2 and t = 1, which is the final point.
    int i = std::clamp(static_cast<int>(std::floor(u)), 0, segs - 1);
    const float t = u - static_cast<float>(i);
    auto at = [&](int k) {
        // The second modulo handles negative indices: with n = 4, k = -1 becomes 3.
        if (closed_) return points_[((k % n) + n) % n];
        // Ends mirrored so that the curve leaves the first point and reaches the last one straight.
        if (k < 0) return 2.0f * points_[0] - points_[1];
        if (k >= n) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[k];
    };
    const glm::vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Central difference, which becomes one-sided at either end because the samples are clamped to the
// parameter range.
glm::vec3 SplinePath::Derivative(float u) const {
    const float h = 1e-3f;
    const float segs = static_cast<float>(SegmentCount());
    const float a = std::max(0.0f, u - h), b = std::min(segs, u + h);
    return (Evaluate(b) - Evaluate(a)) / std::max(b - a, 1e-6f);
}

void SplinePath::BuildTable() {
    tableDistance_.clear();
    length_ = 0;
    const int segs = SegmentCount();
    if (segs == 0) return;
    // Three segments give 192 steps and 193 table entries, counting the zero at the start.
    const int samples = segs * kSamplesPerSegment;
    tableStep_ = 1.0f / kSamplesPerSegment;
    tableDistance_.reserve(samples + 1);
    tableDistance_.push_back(0);
    glm::vec3 prev = Evaluate(0);
    // Summed in double so that many short chords do not pile up rounding error.
    double total = 0;
    for (int s = 1; s <= samples; ++s) {
        glm::vec3 p = Evaluate(static_cast<float>(s) * tableStep_);
        total += glm::length(p - prev);
        tableDistance_.push_back(static_cast<float>(total));
        prev = p;
    }
    length_ = static_cast<float>(total);
}

float SplinePath::Wrap(float distance) const {
    if (length_ <= 0) return 0;
    if (closed_) {
        // fmod keeps the sign of the distance: with length 10, -3 stays -3 and is moved up to 7.
        float d = std::fmod(distance, length_);
        return d < 0 ? d + length_ : d;
    }
    return std::clamp(distance, 0.0f, length_);
}

float SplinePath::ParameterAt(float distance) const {
    if (tableDistance_.size() < 2) return 0;
    const float d = Wrap(distance);
    // Finds the first entry beyond d and interpolates from the one before it. With entries 0, 2, 5
    // and d = 3, lo is 1 and f is 1/3, so the result is 1.33 steps. At full length no entry lies
    // beyond, and the last one is used.
    auto it = std::upper_bound(tableDistance_.begin(), tableDistance_.end(), d);
    std::size_t hi = std::min<std::size_t>(static_cast<std::size_t>(it - tableDistance_.begin()),
                                           tableDistance_.size() - 1);
    std::size_t lo = hi == 0 ? 0 : hi - 1;
    const float span = tableDistance_[hi] - tableDistance_[lo];
    const float f = span > 0 ? (d - tableDistance_[lo]) / span : 0;
    return (static_cast<float>(lo) + f) * tableStep_;
}

glm::vec3 SplinePath::PointAt(float distance) const {
    return Evaluate(ParameterAt(distance));
}

glm::vec3 SplinePath::TangentAt(float distance) const {
    glm::vec3 d = Derivative(ParameterAt(distance));
    const float len = glm::length(d);
    // Where the curve has no direction, as when its points coincide, +Z is returned instead of
    // dividing by zero.
    return len > 1e-6f ? d / len : glm::vec3(0, 0, 1);
}

}  // namespace hm
