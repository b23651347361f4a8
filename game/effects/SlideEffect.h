#pragma once
// Carried by some scene objects and does nothing: nothing in the game starts a slide.
#include "host/api.h"

class SlideEffect : public host::Behaviour {};
