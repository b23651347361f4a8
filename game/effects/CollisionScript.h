#pragma once
// A 2D trigger that destroys whatever enters it and, for the cracks, starts
// their crack particles (any that are playing already go on undisturbed).
#include "host/api.h"

class CollisionScript : public host::Behaviour {
 public:
  void OnTriggerEnter2D(host::Object& other) override;
};
