#pragma once
// Stage 11 (build index 12): eighteen windows in four batches: the roof's
// four, two on the left wing, two on the right wing, then the front's ten.
#include "game/stages/fitting/fitting_batches.h"

class scene11 : public game::FittingStage {
 public:
  scene11();
};
