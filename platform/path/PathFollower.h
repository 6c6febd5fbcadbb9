#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "platform/path/PathTrigger.h"
#include "platform/path/SplinePath.h"

namespace hm {

// Moves its own transform along a path at `speed` units per second (0 stands still), turning its forward
// axis along the path. The path's points are in the space of the follower's parent, so a level moved as a
// whole carries its road along. On an open path the follower stops at the end; on a closed one it goes
// round, and its triggers fire once per lap.
class PathFollower : public Behaviour {
public:
    std::vector<glm::vec3> points;  // the designer points, or
    std::string pathFile;           // a path file, relative to the content root
    bool closed = false;
    float speed = 0;
    float startDistance = 0;
    std::vector<PathTrigger> triggers;

    float Speed() const { return speed; }
    void SetSpeed(float s) { speed = s; }
    // The path is built from the points or the file on first use.
    // Distance travelled along the path (wrapped on a closed path).
    float Distance() const;
    // Jumps without firing the triggers in between; those ahead fire when crossed.
    void SetDistance(float distance);
    void SetPath(std::shared_ptr<const SplinePath> path);
    const SplinePath* Path();
    // Moves by `delta` now (what each frame does with speed × delta time).
    void Advance(float delta);

    static void Reflect(TypeBuilder<PathFollower>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void EnsurePath();
    void Place();
    void Fire(float from, float to);

    std::shared_ptr<const SplinePath> path_;
    std::string failedFile_;
    double travel_ = 0;  // unwrapped, so laps and crossings are plain comparisons
};

}  // namespace hm
