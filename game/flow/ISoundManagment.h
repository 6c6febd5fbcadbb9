#pragma once
#include <string>

namespace game {

// What the flow asks of the sound manager (implemented by SoundManagment in the audio library).
class ISoundManagment {
public:
    virtual ~ISoundManagment() = default;
    virtual void PlayMusic(const std::string& id) = 0;
    // An enemy has been killed: the mix makes room for the blow.
    virtual void OnEnemyKilled() {}

    static ISoundManagment* Current();
    static void SetCurrent(ISoundManagment* sounds);
};

}  // namespace game
