#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace hm {

// State that code reaches through static entry points (a game's state and events, its singletons) but
// that belongs to one running scene: made fresh (value-initialised) the first time a scene asks for it,
// gone with that scene. Building a new scene therefore starts clean without a new process, and two
// scenes alive at once do not share it.
//
// The scene asked is the one being built or run (Scene::Current()). With no live scene at all there is
// one detached instance in the current runtime, so static calls made outside any scene still have
// somewhere to go.
template <class T>
T& SceneState(Scene* scene = Scene::Current()) {
    struct Holder final : SceneExtension {
        explicit Holder(Scene&) {}
        T value{};
    };
    struct Detached {
        T value{};
    };
    if (!scene) return Runtime::Current().Part<Detached>().value;
    return scene->Extension<Holder>().value;
}

// The instance of T a scene publishes (its "active" manager, its data asset): held by a Ref, so it reads
// null once destroyed; the most recently set one wins.
template <class T>
class SceneSingleton {
public:
    static T* Get(Scene* scene = Scene::Current()) { return SceneState<Slot>(scene).instance.Get(); }
    static void Set(T* instance, Scene* scene = Scene::Current()) {
        SceneState<Slot>(scene).instance = instance;
    }

private:
    struct Slot {
        Ref<T> instance;
    };
};

}  // namespace hm
