#pragma once
// Rocks its object between +5 and -5 degrees; stage 4 puts one on each wall
// piece it makes draggable.
#include "host/api.h"

class ButtonEffect : public host::Behaviour {
 public:
  void Start() override;
};
