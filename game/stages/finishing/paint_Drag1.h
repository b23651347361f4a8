#pragma once
// The brush in stage 9, one component per task: dip it into the bucket (the
// brush's centre inside a small box round the bucket), or paint the open wall
// (every pointer-drag call near the wall's paint coat shows a little more of
// it). Done, it takes itself off, clears the task's flag and calls the stage.
#include "game/interaction/drag_skeleton.h"

class paint_Drag1 : public game::ToolDrag {
 public:
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;

 private:
  void Dip(int w, host::Vec3 brush);
  void Paint(int w, host::Vec3 brush);
};
