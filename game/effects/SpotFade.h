#pragma once
// The dashed outline of a pick-up spot: once every piece is in its slot
// ("b1a" to "bNa" fully shown) there is nothing left to pick up, so it fades.
#include "host/api.h"

class SpotFade : public host::Behaviour {
 public:
  int pieces = 0;  // scene-set: how many slots

  void Update() override;

 private:
  float fade_ = 0;  // seconds since the last piece came in
};
