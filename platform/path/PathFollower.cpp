/*
 * Carries a transform along a spline and fires the triggers it passes. The path is built lazily by
 * EnsurePath, from the file if one is named and otherwise from the points. The distance in travel_
 * is the shared state: Advance changes it, Place turns it into a position and a heading, and Fire
 * then compares the old and new values with the triggers.
 */
#include "platform/path/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace hm {

void PathFollower::Reflect(TypeBuilder<PathFollower>& t) {
    t.Base<Behaviour>();
    t.Field("points", &PathFollower::points);
    t.Field("pathFile", &PathFollower::pathFile);
    t.Field("closed", &PathFollower::closed);
    t.Field("speed", &PathFollower::speed);
    t.Field("startDistance", &PathFollower::startDistance);
    t.Field("triggers", &PathFollower::triggers);
    t.Method("SetSpeed", &PathFollower::SetSpeed);
}

// Restarts at startDistance without firing triggers. After a null path, the next EnsurePath builds
// one from the file or points again.
void PathFollower::SetPath(std::shared_ptr<const SplinePath> path) {
    path_ = std::move(path);
    travel_ = path_ ? path_->Wrap(startDistance) : 0;
    Place();
}

const SplinePath* PathFollower::Path() {
    EnsurePath();
    return path_.get();
}

void PathFollower::EnsurePath() {
    if (path_) return;
    try {
        if (!pathFile.empty()) {
            // Changing pathFile to another name allows a new attempt.
            if (pathFile == failedFile_) return;  // reported once
            // A level names the file: it is read from the content, never from elsewhere.
            path_ = SplinePath::Load(Assets::Resolve(pathFile));
        } else if (points.size() >= 2) {
            path_ = std::make_shared<const SplinePath>(points, closed);
        }
    } catch (const std::runtime_error& e) {  // PathError, or AssetError for a path outside the content
        Log::Error(e.what());
        failedFile_ = pathFile;
        path_.reset();
    }
    // Reached only when there was no path on entry, so later calls do not throw the follower back
    // to its start.
    if (path_) travel_ = path_->Wrap(startDistance);
}

void PathFollower::OnCreate() {
    EnsurePath();
    Place();
}

void PathFollower::OnFrame() {
    if (speed != 0) Advance(speed * Time::DeltaTime());
}

float PathFollower::Distance() const {
    return path_ ? path_->Wrap(static_cast<float>(travel_)) : 0;
}

void PathFollower::SetDistance(float distance) {
    EnsurePath();
    if (!path_) return;
    // On a closed path of length 100, a jump to 250 is kept as 250: Distance() gives 50 and the
    // triggers count from the third lap.
    travel_ = path_->Closed() ? distance : path_->Wrap(distance);
    Place();
}

void PathFollower::Advance(float delta) {
    EnsurePath();
    if (!path_ || path_->Length() <= 0) return;
    const double from = travel_;
    double to = travel_ + delta;
    if (!path_->Closed()) to = std::clamp(to, 0.0, static_cast<double>(path_->Length()));
    travel_ = to;
    Place();
    // Moving backward fires nothing, nor does pushing on against the end of an open path, where
    // both distances are equal. Firing comes last because a bound call may destroy this object,
    // and it should find the transform already moved.
    if (to > from) Fire(static_cast<float>(from), static_cast<float>(to));
}

void PathFollower::Place() {
    if (!path_ || path_->Empty()) return;
    const float d = static_cast<float>(travel_);
    Transform* t = transform();
    Transform* space = t->Parent();
    glm::vec3 p = path_->PointAt(d);
    glm::vec3 f = path_->TangentAt(d);
    // Path points are in the parent's space, while the setters below take world values.
    if (space) {
        p = space->TransformPoint(p);
        f = space->TransformDirection(f);
    }
    t->SetPosition(p);
    t->SetForward(f);
}

void PathFollower::Fire(float from, float to) {
    const float length = path_->Length();
    // Each frame covers [from, to): a trigger on the start fires with the first step, and a trigger on
    // the end of an open path fires when the follower arrives there.
    const bool atEnd = !path_->Closed() && to >= length;
    std::vector<std::pair<double, std::size_t>> crossed;
    // With length 100, a step from 190 to 210 spans laps 1 and 2, so a trigger at 5 is tried at
    // 105 and 205, and 205 fires. Rounding down also puts a distance of -10 on lap -1.
    const long firstLap = path_->Closed() ? static_cast<long>(std::floor(from / length)) : 0;
    const long lastLap = path_->Closed() ? static_cast<long>(std::floor(to / length)) : 0;
    for (long lap = firstLap; lap <= lastLap; ++lap) {
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            const double x = static_cast<double>(lap) * length + triggers[i].position;
            if (x >= from && (x < to || (atEnd && x <= to))) crossed.emplace_back(x, i);
        }
    }
    // Fires in the order of travel, whatever the list order; triggers at the same distance keep
    // their list order.
    std::sort(crossed.begin(), crossed.end());
    Ref<PathFollower> self(this);
    for (const auto& [x, i] : crossed) {
        if (!self || i >= triggers.size()) return;  // a bound call may destroy the follower
        const PathTrigger& trig = triggers[i];
        GameObject* obj = trig.object.Get();
        trig.onCross.Invoke(obj ? Value(static_cast<Object*>(obj)) : Value());
    }
}

}  // namespace hm
