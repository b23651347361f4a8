#pragma once
// Stage 8 (build index 7): four walls plastered patch by patch. At each wall
// the bucket and the trowel come in beside the view; every loaded trowel laid
// on the open patch opens the next one (4, 4, 6 and 6 patches); then the float
// comes in and the wall is smoothed until its plaster coat shows in full.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene8 : public game::StageScript {
 public:
  scene8();

  int counter = 0;  // the rough patch now open, 1 to 20 over the four walls

  void Start() override;

  void CameraMove1();
  void CameraMove2();
  void CameraMove3();
  void CameraMove4();
  void BaltiIn1();
  void BaltiIn2();
  void BaltiIn3();
  void BaltiIn4();
  void kaandiIn1();
  void kaandiIn2();
  void kaandiIn3();
  void kaandiIn4();
  void kaandiDrag1();
  void kaandiDrag2();
  void kaandiDrag3();
  void kaandiDrag4();
  void BaltiBack();
  void BaltiBack2();
  void BaltiBack3();
  void BaltiBack4();
  void BaltiOut();
  void BaltiOut2();
  void BaltiOut3();
  void BaltiOut4();
  void kaandiOut();
  void kaandiOut2();
  void kaandiOut3();
  void kaandiOut4();
  void PlannerIn1();
  void PlannerIn2();
  void PlannerIn3();
  void PlannerIn4();
  void PlannerDrag1();
  void PlannerDrag2();
  void PlannerDrag3();
  void PlannerDrag4();
  void PlannerOut1();
  void PlannerOut2();
  void PlannerOut3();
  void PlannerOut4();

  static void Describe(host::KindBuilder<scene8>& k);

 private:
  // The steps every wall runs, w = 0..3.
  void CameraMove(int w);
  void BaltiIn(int w);
  void kaandiIn(int w);
  void kaandiDrag(int w);
  void BaltiBackTo(int w);
  void BaltiOutOf(int w);
  void kaandiOutOf(int w);
  void PlannerIn(int w);
  void PlannerDrag(int w);
  void PlannerOut(int w);
};
