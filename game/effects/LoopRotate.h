#pragma once
// Turns its object clockwise without end: two full turns every 16 seconds.
#include "host/api.h"

class LoopRotate : public host::Behaviour {
 public:
  void Start() override;
};
