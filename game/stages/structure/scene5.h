#pragma once
// Stage 5 (build index 6): a carrier swings from side to side without end;
// the camera goes to each of twenty slots in turn, and a tap on the slot sends
// the pillar on the carrier flying into it from wherever the carrier is.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene5 : public game::StageScript {
 public:
  scene5();

  void Start() override;

  void ForwardMove();
  void BackwardMove();
  void CameraMove1();
  void ButtonTrue();
  void Button(int num);
  void PillarMove();
  void MoveComplete();
  void cd1();
  void cd2();

  static void Describe(host::KindBuilder<scene5>& k);
};
