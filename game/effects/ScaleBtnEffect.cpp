/*
 * Starts one looping scale tween, half a second each way, with no per-frame code.
 */
#include "game/effects/ScaleBtnEffect.h"

static host::Register<ScaleBtnEffect> reg("ScaleBtnEffect");

void ScaleBtnEffect::Start() {
  Scale(object(), {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = host::Ease::OutElastic, .loop = host::Loop::PingPong});
}
