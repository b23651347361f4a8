#pragma once
// Placement drag for stage 7's food items b1 to b5.
#include "game/interaction/placement_drag.h"

class s7_Drag1 : public game::PlacementDrag<s7_Drag1> {
 public:
  static const game::PlacementMember& Member();
};
