#pragma once
// Placement drag for stage 11's first batch of windows, window1 to window4.
#include "game/interaction/placement_drag.h"

class s11_Drag1 : public game::PlacementDrag<s11_Drag1> {
 public:
  static const game::PlacementMember& Member();
};
