#include "game/effects/LoopRotate.h"

static host::Register<LoopRotate> reg("LoopRotate");

void LoopRotate::Start() {
  // The tween takes -1080 the short way: from 0 that is -720, two turns.
  Rotate(object(), {.z = -1080}, {.speed = 45, .ease = host::Ease::Linear, .loop = host::Loop::Loop});
}
