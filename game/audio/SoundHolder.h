#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/audio/ISound.h"

namespace game {

// Eases the audio source on its object towards a target volume, a tenth of the way per physics step.
// Scene-bound events drive it (Init, ChangeVolume, Mute).
class SoundHolder : public hm::Behaviour, public ISound {
public:
    static constexpr float kEasing = 0.1f;

    float CurrantVolume() const override { return currantVolume; }
    float StartVolume() const override { return startVolume; }
    void ChangeVolume(float Ratio) override;
    void Mute(bool on) override;
    void Init(bool PlayOnAwake) override;
    hm::AudioSource* Source() const { return _source.Get(); }

    static void Reflect(hm::TypeBuilder<SoundHolder>& t);

protected:
    void OnPhysicsStep() override;

private:
    hm::Ref<hm::AudioSource> _source;
    float currantVolume = 0;
    float startVolume = 0;
};

}  // namespace game
