/*
 * Starts one endless linear tween of the x scale towards 0.98.
 */
#include "game/effects/ArrowEffect.h"

static host::Register<ArrowEffect> reg("ArrowEffect");

void ArrowEffect::Start() {
  Scale(object(), {.x = 0.98f}, {.speed = 0.1f, .ease = host::Ease::Linear, .loop = host::Loop::PingPong});
}
