#pragma once
// Bobs its object up and back.
#include "host/api.h"

class UpArrowEffect : public host::Behaviour {
 public:
  void Start() override;
};
