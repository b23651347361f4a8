/*
 * Registers the placeholder under its name; its empty handlers are in the header.
 */
#include "game/effects/TimeHandler.h"

static host::Register<TimeHandler> reg("TimeHandler");
