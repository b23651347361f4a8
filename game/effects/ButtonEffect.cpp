/*
 * Turns the object 5 degrees first, so the swing to -5 starts there.
 */
#include "game/effects/ButtonEffect.h"

static host::Register<ButtonEffect> reg("ButtonEffect");

void ButtonEffect::Start() {
  host::TurnBy(object(), {0, 0, 5});
  Rotate(object(), {.z = -5}, {.speed = 45, .ease = host::Ease::Linear, .loop = host::Loop::PingPong});
}
