#pragma once
// Bobs its object 0.2 to the left and back.
#include "host/api.h"

class RightArrowEffect : public host::Behaviour {
 public:
  void Start() override;
};
