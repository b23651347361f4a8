#pragma once
// The trowel "kaandi" in stage 8: carried by the finger, with the hint arrow
// on the bucket while it is empty and on the open patch once it is loaded.
// Loading and laying are the trowel's trigger's work (KandiCollider), which
// also takes this component off once a patch is laid.
#include "game/interaction/drag_skeleton.h"

class s8_Drag1 : public game::ToolDrag {
 public:
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;
};
