// The registrations through which later libraries give the flow its interface, kill line and sounds.
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/flow/IKillsLine.h"
#include "game/flow/ISoundManagment.h"
#include "game/flow/IUIManager.h"

namespace game {

namespace {
// Registered by their implementers at the creation step, so they belong to the scene being built.
struct Links {
    hm::Ref<IUIManager> ui;
    hm::Ref<IKillsLine> killsLine;
    hm::Ref<ISoundManagment> sounds;
};
Links& TheLinks() {
    return hm::SceneState<Links>();
}
}  // namespace

IUIManager* IUIManager::Current() {
    return TheLinks().ui.Get();
}
void IUIManager::SetCurrent(IUIManager* u) {
    TheLinks().ui = u;
}
IKillsLine* IKillsLine::Current() {
    return TheLinks().killsLine.Get();
}
void IKillsLine::SetCurrent(IKillsLine* k) {
    TheLinks().killsLine = k;
}
ISoundManagment* ISoundManagment::Current() {
    return TheLinks().sounds.Get();
}
void ISoundManagment::SetCurrent(ISoundManagment* s) {
    TheLinks().sounds = s;
}

}  // namespace game
