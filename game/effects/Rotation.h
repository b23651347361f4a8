#pragma once
// A slow clockwise spin of a dozen minutes that then stops.
#include "host/api.h"

class Rotation : public host::Behaviour {
 public:
  void Start() override;
};
