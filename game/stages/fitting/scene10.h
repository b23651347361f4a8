#pragma once
// Stage 10 (build index 11): fifteen toppings in two batches, the roof's
// eight with the camera high up, then the front's seven lower down.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene10 : public host::Behaviour {
 public:
  int counter = 0;  // the topping in play; runs on across batches, 0 before and after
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
  void Step20();
  void next1();

  static void Describe(host::KindBuilder<scene10>& k);

 private:
  friend void game::DescribeSkeleton<scene10>(host::KindBuilder<scene10>& k);
  void particles();
  void play();
};
