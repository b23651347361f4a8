#pragma once
// Placement drag for stage 6's interior pieces b1 to b9.
#include "game/interaction/placement_drag.h"

class s6_Drag1 : public game::PlacementDrag<s6_Drag1> {
 public:
  static const game::PlacementMember& Member();
};
