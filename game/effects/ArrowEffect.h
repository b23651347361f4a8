#pragma once
// A slight endless pulse in width.
#include "host/api.h"

class ArrowEffect : public host::Behaviour {
 public:
  void Start() override;
};
