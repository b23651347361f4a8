/*
 * Turns its object by 5 first, then starts one long linear turn.
 */
#include "game/effects/Rotation.h"

static host::Register<Rotation> reg("Rotation");

void Rotation::Start() {
  host::TurnBy(object(), {0, 0, 5});
  // 15000 degrees at 20 per second last 750 seconds, or 12.5 minutes.
  Rotate(object(), {.z = -15000}, {.speed = 20, .ease = host::Ease::Linear});
}
