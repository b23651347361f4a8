#pragma once
// A steady flash: the sprite is shown for 0.2 s and hidden for 0.2 s, endlessly.
#include "host/api.h"

class ReadyEffect : public host::Behaviour {
 public:
  void Start() override;
  // The two halves of the flash; each schedules the other.
  void FlashShow();
  void FlashHide();
};
