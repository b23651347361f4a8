#pragma once
// An endless springy pulse to 1.1 times, for buttons that want a tap.
#include "host/api.h"

class ScaleBtnEffect : public host::Behaviour {
 public:
  void Start() override;
};
