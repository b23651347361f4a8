/*
 * Hands the bob to StartArrowBob, 0.2 along y and nothing along x.
 */
#include "game/effects/UpArrowEffect.h"

#include "game/effects/arrow_bob.h"

static host::Register<UpArrowEffect> reg("UpArrowEffect");

void UpArrowEffect::Start() { game::StartArrowBob(*this, 0, 0.2f); }
