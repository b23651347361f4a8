#pragma once
// Stage 1 (build index 2): three taps on the fire button, three shots at the
// old building; each turns the cannon, fires a ball, cracks one part and
// knocks it over. The third hit ends the stage.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene1 : public game::StageScript {
 public:
  scene1();

  host::ObjectRef number;  // the text that shows how many shots have landed

  void Start() override;

  void FireButtonTrue();
  void FireButton();
  void RotateCanon();
  void BallMove();
  void BuildingDown();
  void Step20() override;

  static void Describe(host::KindBuilder<scene1>& k);
};
