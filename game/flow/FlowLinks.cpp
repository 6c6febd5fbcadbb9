// The registrations through which later libraries give the flow its interface, kill line and sounds.
#include "engine/core/Ref.h"
#include "game/flow/IKillsLine.h"
#include "game/flow/ISoundManagment.h"
#include "game/flow/IUIManager.h"

namespace game {

namespace {
hm::Ref<IUIManager> ui;
hm::Ref<IKillsLine> killsLine;
hm::Ref<ISoundManagment> sounds;
}  // namespace

IUIManager* IUIManager::Current() {
    return ui.Get();
}
void IUIManager::SetCurrent(IUIManager* u) {
    ui = u;
}
IKillsLine* IKillsLine::Current() {
    return killsLine.Get();
}
void IKillsLine::SetCurrent(IKillsLine* k) {
    killsLine = k;
}
ISoundManagment* ISoundManagment::Current() {
    return sounds.Get();
}
void ISoundManagment::SetCurrent(ISoundManagment* s) {
    sounds = s;
}

}  // namespace game
