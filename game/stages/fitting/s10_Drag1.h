#pragma once
// Placement drag for stage 10's first batch of toppings, top1 to top8.
#include "game/interaction/placement_drag.h"

class s10_Drag1 : public game::PlacementDrag<s10_Drag1> {
 public:
  static const game::PlacementMember& Member();
};
