#pragma once
// Stage 5 (build index 6): a carrier swings from side to side without end;
// the camera goes to each of twenty slots in turn, and a tap on the slot sends
// the pillar on the carrier flying into it from wherever the carrier is.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene5 : public host::Behaviour {
 public:
  void Start() override;
  void Update() override;

  void ForwardMove();
  void BackwardMove();
  void CameraMove1();
  void ButtonTrue();
  void Button(int num);
  void PillarMove();
  void MoveComplete();
  void cd1();
  void cd2();
  void Step20();
  void next1();

  static void Describe(host::KindBuilder<scene5>& k);

 private:
  friend void game::DescribeSkeleton<scene5>(host::KindBuilder<scene5>& k);
  void particles();
  void play();
};
