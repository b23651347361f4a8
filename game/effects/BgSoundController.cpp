#include "game/effects/BgSoundController.h"

#include "game/help/grownups.h"

static host::Register<BgSoundController> reg("BgSoundController");

host::BehaviourId BgSoundController::instance{};

BgSoundController* BgSoundController::Instance() {
  if (!instance.valid()) return nullptr;
  return dynamic_cast<BgSoundController*>(host::GetBehaviour(instance));
}

void BgSoundController::ResetForTests() { instance = {}; }

void BgSoundController::Awake() {
  BgSoundController* kept = Instance();
  if (kept && kept != this) {
    host::DestroyObject(object());
    return;
  }
  instance = id();
  host::KeepAcrossLoads(object());
  game::help::GrownUps::ApplyMusic(object());  // the grown-ups' music volume, if kept
}
