#pragma once
// Stage 10 (build index 11): fifteen toppings in two batches, the roof's
// eight with the camera high up, then the front's seven lower down.
#include "game/stages/fitting/fitting_batches.h"

class scene10 : public game::FittingStage {
 public:
  scene10();
};
