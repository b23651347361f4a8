#pragma once
// The finale (build index 13): the finished house in the chosen colour under
// fireworks, the interstitial, then replay, home and rate bounce in one after
// the other and take taps only once all three have arrived.
#include "host/api.h"

class scene12 : public host::Behaviour {
 public:
  int counter = 0;  // kept for the scene's sake; the finale counts nothing
  host::ObjectRef house1, house2, house3;  // the house in blue, red and pink

  void Awake() override;
  void Start() override;
  void Update() override;

  void Step20();
  void next11();
  void particles();
  void move2();
  void move3();
  void ssf();
  void replay();
  void home();
  void rateUs();

  static void Describe(host::KindBuilder<scene12>& k);
};
