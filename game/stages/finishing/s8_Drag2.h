#pragma once
// The float "planner" in stage 8: held inside the open wall's area, every
// pointer-drag call smooths a little (the plaster coat shows more, the rough
// patches less) while "soapsound" plays. Once the coat is past full the wall
// is done: the component goes and the stage moves on.
#include "game/interaction/drag_skeleton.h"

class s8_Drag2 : public game::ToolDrag {
 public:
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;

  // Whether a world position lies inside wall w's area (w = 1..4).
  static bool InsideWall(int w, host::Vec3 p);

 private:
  void Smooth(int w);
};
