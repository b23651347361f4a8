#pragma once
// Placement drag for stage 4's wall pieces wall1 to wall14. Unlike the other
// placement drags it has no batch hint, rewards before it tells the stage,
// calls a step of the piece's own, and hides the mortar layer "Layer" + count.
#include "game/interaction/placement_drag.h"

class s4_Drag2 : public game::PlacementDrag<s4_Drag2> {
 public:
  static const game::PlacementMember& Member();
};
