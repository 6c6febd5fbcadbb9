#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace hm {

// A point along a follower's path: when the follower crosses it going forward, `onCross` runs with
// `object` as the argument of every call that has none of its own.
struct PathTrigger {
    float position = 0;  // distance along the path
    Ref<GameObject> object;
    BoundEvent onCross;

    static void Reflect(TypeBuilder<PathTrigger>& t) {
        t.Field("position", &PathTrigger::position);
        t.Field("object", &PathTrigger::object);
        t.Field("onCross", &PathTrigger::onCross);
    }
};

}  // namespace hm
