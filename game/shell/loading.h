#pragma once
// The loading screen (build index 1): its bar fills by a fixed step each frame;
// when full, the interstitial is shown and the first stage loads.
#include "host/api.h"

class loading : public host::Behaviour {
 public:
  host::ObjectRef slider;  // the progress bar, 0 to 1

  void Start() override;
  void Update() override;

  static void Describe(host::KindBuilder<loading>& k);
};
