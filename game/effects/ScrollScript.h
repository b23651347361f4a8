#pragma once
// Moves its object along its own axes at speed x direction units per second,
// without end.
#include "host/api.h"

class ScrollScript : public host::Behaviour {
 public:
  host::Vec3 speed{3, 0, 0};       // x, y
  host::Vec3 direction{-1, 0, 0};  // x, y

  void Update() override;
};
