#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace game {
class Character;
}

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {
class Enemy;
class IThrowable;
class TouchManager;
}  // namespace game

namespace hm {
class Button;
class Scene;
class ScriptedInputSource;
}  // namespace hm

namespace hm::app {

// A player made of code: it looks at the scene (where the enemies and thrown cups are, which buttons are
// showing) and acts only by touches queued on the input source the game reads, as a finger would. It
// presses Play, swings the weapon across whatever comes within reach, makes the reward choices (watching
// the advertisement when `watchAds`), now and then buys the next weapon in the shop, and presses Next or
// Restart. With `steer` false it stops swinging once the level has started (a player who gives up).
// The active objects of one type in a scene, in scene order, as Scene::FindObjectsOfType finds them. The
// bot looks every frame; the scene is searched again only when its make-up changed (Scene::BuildStamp).
template <class T>
class SceneList {
public:
    // Calls `f` with each; `f` must not add to or rearrange the scene.
    template <class F>
    void ForEach(Scene& scene, F&& f);
    T* First(Scene& scene);

private:
    void Refresh(Scene& scene);
    std::uint64_t stamp_ = 0;
    std::vector<std::pair<Ref<Component>, T*>> items_;
};

class Autoplay {
public:
    Autoplay(std::shared_ptr<ScriptedInputSource> source, bool watchAds, bool steer = true);
    // Decides this frame's touches; called once before each frame.
    void Think(Scene& scene);

private:
    // Presses the button called `name` when it shows and has stopped moving. A caller waits on a button
    // that is Moving rather than press another.
    enum class Tap { Missing, Moving, Pressed };
    Tap TapButton(Scene& scene, const char* name);
    void Fight(Scene& scene);
    // Points the held weapon at `target` with one short drag, when it is off by more than a little.
    void Aim(Scene& scene, game::Character& player, const glm::vec3& target, float height);
    // The start screen: the bonus offer, a visit to the shop when the next weapon is affordable, Play.
    void StartScreen(Scene& scene);

    std::shared_ptr<ScriptedInputSource> source_;
    bool watchAds_;
    bool steer_;
    int busy_ = 0;     // frames until the queued gesture is done
    int tapWait_ = 0;  // frames until the next button press
    bool toRight_ = true;
    unsigned armourStroke_ = 0;
    bool shopped_ = false;  // this start screen's visit to the shop is over
    bool bought_ = false;
    std::map<std::string, glm::vec4> seen_;  // each button's screen corners when last looked for
    SceneList<game::TouchManager> pads_;
    SceneList<game::IThrowable> throwables_;
    SceneList<game::Enemy> enemies_;
    SceneList<Button> buttons_;
};

}  // namespace hm::app
