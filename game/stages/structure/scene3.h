#pragma once
// Stage 3 (build index 4): the mixer truck drives up on the right button; the
// cement, the sand and the water are dragged into it and tipped in; then the
// truck pours the three concrete layers of the foundation and drives away.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene3 : public game::StageScript {
 public:
  scene3();

  void Start() override;

  void CameraMove1();
  void TruckIn1();
  void Right1True();
  void RightButton1();
  void Right1False();

  void addDrag1();
  void CementRotate();
  void CementParticlesPlay();
  void CementSeedha();
  void CementOut();
  void addDrag2();
  void SandRotate();
  void SandParticlesPlay();
  void SandSeedha();
  void SandOut();
  void addDrag3();
  void WaterRotate();
  void WaterParticlesPlay();
  void WaterSeedha();
  void WaterOut();

  void CameraMove2();
  void TruckIn2();
  void CementButtonTrue();
  void CementButton();
  void LayerScale();
  void Check();
  void TruckOut();

  void Stop1();
  void Resume1();
  void Pause1();
  void TyreRotate();
  void Step20() override;

  static void Describe(host::KindBuilder<scene3>& k);

 private:
  // One ingredient's task after its drop, steps 2 to 5 (index 0 cement, 1 sand, 2 water).
  void Tip(int i);
  void Pour(int i);
  void Upright(int i);
  void Out(int i);
};
