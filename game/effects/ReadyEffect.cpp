/*
 * Switches a sprite's alpha between 1 and 0 through two methods that schedule each other by their
 * registered names, beginning 0.2 s after Start.
 */
#include "game/effects/ReadyEffect.h"

static host::Register<ReadyEffect> reg("ReadyEffect", [](auto& k) {
  k.Method("FlashShow", &ReadyEffect::FlashShow).Method("FlashHide", &ReadyEffect::FlashHide);
});

void ReadyEffect::Start() { Schedule("FlashShow", 0.2f); }

void ReadyEffect::FlashShow() {
  host::SetSpriteColor(object(), 1, 1, 1, 1);
  Schedule("FlashHide", 0.2f);
}

void ReadyEffect::FlashHide() {
  host::SetSpriteColor(object(), 1, 1, 1, 0);
  Schedule("FlashShow", 0.2f);
}
