#pragma once
// The music holder: the first one to wake keeps its object, and the music its
// audio source plays, across every later scene load. A holder that wakes while
// another is kept destroys its own object, so a scene loaded again neither
// doubles nor restarts the music.
#include "host/api.h"

class BgSoundController : public host::Behaviour {
 public:
  // The kept holder, or null before the first wakes (or once it has gone).
  static BgSoundController* Instance();
  // Tests begin a fresh process state with this.
  static void ResetForTests();

  void Awake() override;

 private:
  static host::BehaviourId instance;  // a handle: it resolves to nothing once the holder goes
};
