#pragma once
// The requests the service takes are plain data that a behaviour's Move and
// friends name too, so they live in the core (host/core/tween_request.h).
#include "host/core/tween_request.h"
