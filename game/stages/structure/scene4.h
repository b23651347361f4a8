#pragma once
// Stage 4 (build index 5): fourteen wall courses. For each, the trowel scoops
// mortar from the bucket on a tap, is dragged onto the open course where it
// spreads the mortar, and the course's wall piece is dragged onto its place.
// The camera pans four times; the bucket and trowel follow it.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene4 : public game::StageScript {
 public:
  scene4();

  host::ObjectRef cem;  // made active when the trowel is first loaded

  void Start() override;

  void CameraMove1();
  void CameraMove3();
  void CameraMove4();
  void CameraMove5();
  void CameraMove6();
  void BaltiIn();
  void MovingIn();
  void KandiButtonTrue();
  void KandiButton();
  void addDragKandi();
  void KandiBack();
  void BaltiOut();
  void KandiOut();
  void step1();

  // The wall step and the add step of course n (1 to 14), published as
  // WallMove1 to WallMove14 and addDrag1 to addDrag14.
  void WallMove(int n);
  void addDrag(int n);
  template <int N>
  void WallMoveN() {
    WallMove(N);
  }
  template <int N>
  void addDragN() {
    addDrag(N);
  }

  static void Describe(host::KindBuilder<scene4>& k);

 private:
  void CameraTo(float x, float y);
};
