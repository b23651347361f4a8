#pragma once
// Placement drag for stage 11's windows window5 and window6.
#include "game/interaction/placement_drag.h"

class s11_Drag2 : public game::PlacementDrag<s11_Drag2> {
 public:
  static const game::PlacementMember& Member();
};
