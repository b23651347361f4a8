#pragma once
// Drag of stage 4's loaded trowel ("moving"). There is no drop test: the open
// course's LayerCollider takes the trowel over. Let go short of it, the trowel
// is parked beside the bucket and can be picked up again.
#include "game/interaction/drag_skeleton.h"

class s4_Drag1 : public host::Behaviour, public game::ToolDragCore {
 public:
  void Start() override { pos = host::GetPosition(object()); }
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;

  void downArrow(float x, float y) { game::downArrow(x, y); }
};
