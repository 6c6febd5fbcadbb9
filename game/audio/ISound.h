#pragma once

namespace game {

// A looping sound whose volume is changed smoothly from outside.
class ISound {
public:
    virtual ~ISound() = default;
    virtual float CurrantVolume() const = 0;
    virtual float StartVolume() const = 0;
    virtual void ChangeVolume(float Ratio) = 0;
    virtual void Mute(bool on) = 0;
    virtual void Init(bool PlayOnAwake) = 0;
};

}  // namespace game
