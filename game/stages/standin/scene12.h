#pragma once
// Stand-in for the finale until its own stage lands: fireworks, the ending's
// log line, the interstitial (and a fresh one loaded), the reward, then replay,
// home and rate bounce in one after the other and unlock once all are in.
#include "host/api.h"

class StandinFinale : public host::Behaviour {
 public:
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

  static void Describe(host::KindBuilder<StandinFinale>& k);
};
