#pragma once
// Bobs its object down and back; the drags put one on the shared hint arrow.
#include "host/api.h"

class DownArrowEffect : public host::Behaviour {
 public:
  void Start() override;
};
