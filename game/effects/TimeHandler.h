#pragma once
// Carried by scenes as a placeholder: it does nothing at start or per frame.
#include "host/api.h"

class TimeHandler : public host::Behaviour {
 public:
  void Start() override {}
  void Update() override {}
};
