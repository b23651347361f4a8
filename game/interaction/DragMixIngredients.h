#pragma once
// The drag of the mixing ingredients as scenes carry it: the skeleton plus a
// drop test over the mixer's opening.
#include "game/interaction/drag_skeleton.h"

class DragMixIngredients : public host::Behaviour, public game::DragCore {
 public:
  host::Vec3 pos{};       // local position at start; kept for scenes, never read back
  host::ObjectRef myobj;  // set in scenes, not used

  void Start() override;
  void OnPointerDown() override { game::SkeletonPointerDown(*this, *this); }
  void OnPointerDrag() override { game::SkeletonPointerDrag(*this, *this); }
  void OnPointerUp() override { game::SkeletonPointerUp(*this, *this); }

  // True once the object lies strictly inside the drop area; it is then
  // finished with: no more input, drawn 50 orders lower.
  bool doBasicCollison();
  // Shifts the sorting order of this object and its active descendants by i.
  void changeOrder(int i);
};
