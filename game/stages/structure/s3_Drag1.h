#pragma once
// Drag of stage 3's ingredients "cement", "sand" and "water": once the
// ingredient's own position is inside the drop area by the truck it snaps onto
// its pouring place, the component goes and the stage tips it in. Let go
// anywhere else, it jumps back.
#include "game/interaction/drag_skeleton.h"

class s3_Drag1 : public host::Behaviour, public game::DragCore {
 public:
  host::Vec3 pos{};   // world position at start: where a released ingredient returns
  int sortOrder = 0;  // the sprite's order at start

  void Start() override;
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;

  void downArrow(float x, float y) { game::downArrow(x, y); }

  // The drop area, borders outside, tested on the ingredient's world position.
  static bool InDropArea(host::Vec3 p);
};
