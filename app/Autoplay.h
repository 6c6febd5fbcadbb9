#pragma once
#include <memory>
#include <string>

namespace hm {
class Scene;
class ScriptedInputSource;
}  // namespace hm

namespace hm::app {

// A player made of code: it looks at the scene (where the enemies and thrown cups are, which buttons are
// showing) and acts only by touches queued on the input source the game reads, as a finger would. It
// presses Play, swings the weapon across whatever comes within reach, makes the reward choices (watching
// the advertisement when `watchAds`), now and then buys the next weapon in the shop, and presses Next or
// Restart. With `steer` false it stops swinging once the level has started (a player who gives up).
class Autoplay {
public:
    Autoplay(std::shared_ptr<ScriptedInputSource> source, bool watchAds, bool steer = true);
    // Decides this frame's touches; called once before each frame.
    void Think(Scene& scene);

private:
    bool TapButton(Scene& scene, const char* name);
    void Fight(Scene& scene);

    std::shared_ptr<ScriptedInputSource> source_;
    bool watchAds_;
    bool steer_;
    int busy_ = 0;       // frames until the queued gesture is done
    int tapWait_ = 0;    // frames until the next button press
    bool toRight_ = true;
};

}  // namespace hm::app
