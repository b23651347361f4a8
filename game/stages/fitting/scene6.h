#pragma once
// Stage 6 (build index 9): nine pieces of furniture fly in one at a time to
// the same spot on the floor; the child drags each onto its faint outline in
// the room, and each placement sends the next piece flying in.
#include "game/stages/fitting/fitting_batches.h"

class scene6 : public game::FittingStage {
 public:
  scene6();
};
