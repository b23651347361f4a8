#pragma once
// Bobs its object 0.2 to the right and back.
#include "host/api.h"

class LeftArrowEffect : public host::Behaviour {
 public:
  void Start() override;
};
