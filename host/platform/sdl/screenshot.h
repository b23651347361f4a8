#pragma once
// Headless screenshots (SDL layer), which main hands to the headless runtime.
#include <string>

#include "host/runtime/options.h"

namespace host {

class Host;

// Writes a PNG of the current view (SDL's software renderer); "" or an error text.
std::string Screenshot(Host& h, const std::string& file, const RunOptions& o);

}  // namespace host
