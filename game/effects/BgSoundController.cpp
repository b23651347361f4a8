/*
 * Keeps a single music object alive across scene loads through a static handle, which Awake either
 * claims or yields to.
 */
#include "game/effects/BgSoundController.h"

#include "game/help/grownups.h"

static host::Register<BgSoundController> reg("BgSoundController");

host::BehaviourId BgSoundController::instance{};

BgSoundController* BgSoundController::Instance() {
  if (!instance.valid()) return nullptr;
  host::Behaviour* b = host::GetBehaviour(instance);
  // A holder already being destroyed counts as gone, so the next one to wake can take over.
  return b && !b->destroying() ? dynamic_cast<BgSoundController*>(b) : nullptr;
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
