#pragma once
// Stage 6 (build index 9): nine pieces of furniture fly in one at a time to
// the same spot on the floor; the child drags each onto its faint outline in
// the room, and each placement sends the next piece flying in.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene6 : public host::Behaviour {
 public:
  int counter = 0;  // the piece in play, 1..9; 0 before the first and after the last

  void Start() override;
  void Update() override;

  void MoveIn();
  void addDrag1();
  void Step20();
  void next1();

  static void Describe(host::KindBuilder<scene6>& k);

 private:
  friend void game::DescribeSkeleton<scene6>(host::KindBuilder<scene6>& k);
  void particles();
  void play();
};
