#pragma once
// The finale (build index 13): the finished house in the chosen colour under
// fireworks, the interstitial, then replay, home and rate bounce in one after
// the other and take taps only once all three have arrived.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

// The ending's Step20 and particles, published by hand: the finale has no
// next1 and no play.
class scene12 : public game::StageScript {
 public:
  scene12();

  int counter = 0;  // kept for the scene's sake; the finale counts nothing
  host::ObjectRef house1, house2, house3;  // the house in blue, red and pink

  void Awake() override;
  void Start() override;

  void next11();
  void move2();
  void move3();
  void ssf();
  void replay();
  void home();
  void rateUs();

  static void Describe(host::KindBuilder<scene12>& k);
};
