/*
 * Starts the shared arrow bob with an offset of -0.2 in y.
 */
#include "game/effects/DownArrowEffect.h"

#include "game/effects/arrow_bob.h"

static host::Register<DownArrowEffect> reg("DownArrowEffect");

void DownArrowEffect::Start() { game::StartArrowBob(*this, 0, -0.2f); }
