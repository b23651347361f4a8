/*
 * Starts the shared arrow bob with an offset of 0.2 in x.
 */
#include "game/effects/LeftArrowEffect.h"

#include "game/effects/arrow_bob.h"

static host::Register<LeftArrowEffect> reg("LeftArrowEffect");

void LeftArrowEffect::Start() { game::StartArrowBob(*this, 0.2f, 0); }
