#pragma once
// Stage 7 (build index 10): five dishes of food fly in one at a time to the
// same spot in front of the table; the child drags each onto its faint
// outline on the table, and each placement sends the next one flying in.
#include "game/stages/fitting/fitting_batches.h"

class scene7 : public game::FittingStage {
 public:
  scene7();
};
