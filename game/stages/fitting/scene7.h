#pragma once
// Stage 7 (build index 10): five dishes of food fly in one at a time to the
// same spot in front of the table; the child drags each onto its faint
// outline on the table, and each placement sends the next one flying in.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene7 : public host::Behaviour {
 public:
  int counter = 0;  // the piece in play, 1..5; 0 before the first and after the last

  void Start() override;
  void Update() override;

  void MoveIn();
  void addDrag1();
  void Step20();
  void next1();

  static void Describe(host::KindBuilder<scene7>& k);

 private:
  friend void game::DescribeSkeleton<scene7>(host::KindBuilder<scene7>& k);
  void particles();
  void play();
};
