#pragma once
// Placement drag for stage 11's windows window7 and window8.
#include "game/interaction/placement_drag.h"

class s11_Drag3 : public game::PlacementDrag<s11_Drag3> {
 public:
  static const game::PlacementMember& Member();
};
