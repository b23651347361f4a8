#pragma once
// The window runtime (SDL layer): an SDL2 window until the player leaves, or
// --frames N. The program's main calls it.
#include "host/runtime/options.h"

namespace host {

int RunWindow(const RunOptions& o);

}  // namespace host
