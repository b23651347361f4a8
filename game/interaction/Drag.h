#pragma once
// A ready-made drag: the object follows the pointer and stays where it is let go.
#include "game/interaction/drag_skeleton.h"

class Drag : public host::Behaviour, public game::DragCore {
 public:
  void OnPointerDown() override { game::SkeletonPointerDown(*this, *this); }
  void OnPointerDrag() override { game::SkeletonPointerDrag(*this, *this); }
  void OnPointerUp() override { game::SkeletonPointerUp(*this, *this); }
};
