#pragma once
// On each of stage 4's mortar layers "Layer1" to "Layer14": when the loaded
// trowel reaches the open course it ends the drag, snaps the trowel on and
// plays its spreading stroke; every physics step then moves a little mortar
// from the trowel onto the course, and once the course is full the stage
// carries the trowel home.
#include "host/api.h"

class LayerCollider : public host::Behaviour {
 public:
  void OnTriggerEnter(host::Object& other) override;
  void OnTriggerStay(host::Object& other) override;

  // The trowel's animator state for a layer, or null for any other name.
  static const char* StrokeOf(const std::string& layer);
};
