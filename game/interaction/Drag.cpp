/*
 * Registers the kind; its handlers are inline in the header and forward to the skeleton.
 */
#include "game/interaction/Drag.h"

static host::Register<Drag> reg("Drag");
