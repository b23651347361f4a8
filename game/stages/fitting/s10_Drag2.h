#pragma once
// Placement drag for stage 10's second batch of toppings, top9 to top15.
#include "game/interaction/placement_drag.h"

class s10_Drag2 : public game::PlacementDrag<s10_Drag2> {
 public:
  static const game::PlacementMember& Member();
};
