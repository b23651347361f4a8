#pragma once
// Stage 11 (build index 12): eighteen windows in four batches: the roof's
// four, two on the left wing, two on the right wing, then the front's ten.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene11 : public host::Behaviour {
 public:
  int counter = 0;  // the window in play; runs on across batches, 0 before and after
  host::ObjectRef house1, house2, house3;  // the house in blue, red and pink

  void Awake() override;
  void Start() override;
  void Update() override;

  void CameraMove1();
  void Move1();
  void addDrag1();
  void CameraMove2();
  void Move2();
  void addDrag2();
  void CameraMove3();
  void Move3();
  void addDrag3();
  void CameraMove4();
  void Move4();
  void addDrag4();
  void Step20();
  void next1();

  static void Describe(host::KindBuilder<scene11>& k);

 private:
  friend void game::DescribeSkeleton<scene11>(host::KindBuilder<scene11>& k);
  void particles();
  void play();
};
