#pragma once
// Stage 2 (build index 3): the loader drives across the site on the right
// button, scooping the rubble into its bucket; the carrier comes; on the up
// button the loader tips its load into the carrier, which drives away.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene2 : public game::StageScript {
 public:
  scene2();

  void Start() override;

  void CameraMove1();
  void Truck1In();
  void RightButtonTrue();
  void RightButton();
  void RightButtonFalse();
  void Truck2In();
  void UpButtonTrue();
  void UpButton();
  void Rotate1();
  void Rotate2();
  void DeParent();
  void DebrisMove();
  void NewParent();
  void Truck2Out();
  void Back1();
  void Back2();
  void Stop1();

  static void Describe(host::KindBuilder<scene2>& k);
};
