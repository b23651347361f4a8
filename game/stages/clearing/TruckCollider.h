#pragma once
// Rides on the loader by its bucket: each piece of rubble it touches jumps into
// the bucket, once.
#include "host/api.h"

class TruckCollider : public host::Behaviour {
 public:
  void OnTriggerEnter(host::Object& other) override;
};
