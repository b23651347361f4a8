#pragma once
// Scrolls the texture of its object's shared material sideways, `speed`
// texture widths per second, and puts the offset back when it is disabled.
#include "host/api.h"

class bgScrollling : public host::Behaviour {
 public:
  float speed = 0;
  host::Vec2 savedOffset{};  // the offset found at start

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool saved_ = false;
};
