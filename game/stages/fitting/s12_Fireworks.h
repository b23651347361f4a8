#pragma once
// The finale's sky show: once its own particle system is playing, it sets off
// the bursts "s12_burst1".."s12_burst5" one after another at random places in
// the sky, each with a bang, for as long as the scene runs.
#include "host/api.h"

class s12_Fireworks : public host::Behaviour {
 public:
  float left = -8, right = 8, low = 1, high = 4.5;  // where bursts may open, world units
  float gap = 0.45f;  // shortest pause between bursts; the longest is twice that

  void Update() override;
  void Burst();

  static void Describe(host::KindBuilder<s12_Fireworks>& k);

 private:
  bool running_ = false;
  int next_ = 0;
};
