#pragma once
// A random blink: hidden, then shown, each for a fresh delay drawn between 0
// and 1 s from the host's seeded generator.
#include "host/api.h"

class BlinkEffect : public host::Behaviour {
 public:
  float time = 0;  // the delay drawn last, seconds

  void Start() override;
  // The two halves of the blink; each schedules the other.
  void BlinkHide();
  void BlinkShow();
};
