#pragma once
// The sound switch in the main menu's corner: a tap mutes or unmutes all sound
// and music at once (as --mute and the M key do); its picture shows which.
#include "host/api.h"

class MuteButton : public host::Behaviour {
 public:
  void Update() override;
  void Toggle();

  static void Describe(host::KindBuilder<MuteButton>& k);
};
