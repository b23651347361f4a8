/*
 * Switches a sprite's alpha between 0 and 1 through two methods that schedule each other, starting
 * hidden.
 */
#include "game/effects/BlinkEffect.h"

static host::Register<BlinkEffect> reg("BlinkEffect", [](auto& k) {
  k.Field("time", &BlinkEffect::time);
  // Schedule refers to the methods by these strings, so both must change together.
  k.Method("BlinkHide", &BlinkEffect::BlinkHide).Method("BlinkShow", &BlinkEffect::BlinkShow);
});

void BlinkEffect::Start() { BlinkHide(); }

void BlinkEffect::BlinkHide() {
  host::SetSpriteColor(object(), 1, 1, 1, 0);
  time = host::RandomRange(0, 1);
  Schedule("BlinkShow", time);
}

void BlinkEffect::BlinkShow() {
  host::SetSpriteColor(object(), 1, 1, 1, 1);
  time = host::RandomRange(0, 1);
  Schedule("BlinkHide", time);
}
