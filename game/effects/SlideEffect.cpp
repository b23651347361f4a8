/*
 * Registers the empty behaviour under its name, which lets scenes carry it.
 */
#include "game/effects/SlideEffect.h"

static host::Register<SlideEffect> reg("SlideEffect");
