#pragma once
// Placement drag for stage 11's last batch of windows, window9 to window18.
#include "game/interaction/placement_drag.h"

class s11_Drag4 : public game::PlacementDrag<s11_Drag4> {
 public:
  static const game::PlacementMember& Member();
};
