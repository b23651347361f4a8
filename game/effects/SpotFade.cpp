/*
 * Waits until all the numbered slots are almost opaque, then fades its own sprite out over 0.8
 * seconds.
 */
#include "game/effects/SpotFade.h"

#include <algorithm>
#include <string>

static host::Register<SpotFade> reg("SpotFade", [](auto& k) { k.Field("pieces", &SpotFade::pieces); });

namespace {
constexpr float kFadeTime = 0.8f;
}

void SpotFade::Update() {
  if (fade_ >= kFadeTime || pieces <= 0) return;
  // Slots are checked only until the fade begins; 0.2 s in, alpha is 1 - 0.2 / 0.8 = 0.75.
  if (fade_ == 0)
    for (int k = 1; k <= pieces; ++k) {
      const std::string slot = "b" + std::to_string(k) + "a";
      if (!host::TryFind(slot) || host::GetSpriteColor(slot).a < 0.99f) return;
    }
  fade_ = std::min(kFadeTime, fade_ + host::DeltaTime());
  host::SetSpriteColor(object(), 1, 1, 1, 1 - fade_ / kFadeTime);
}
