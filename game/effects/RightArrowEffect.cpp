/*
 * Starts the shared arrow bob with an offset of -0.2 in x.
 */
#include "game/effects/RightArrowEffect.h"

#include "game/effects/arrow_bob.h"

static host::Register<RightArrowEffect> reg("RightArrowEffect");

void RightArrowEffect::Start() { game::StartArrowBob(*this, -0.2f, 0); }
