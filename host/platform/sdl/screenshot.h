#pragma once
// Headless screenshots (SDL layer), which main hands to the headless runtime.
#include <string>

namespace host {

class Host;

// Writes a PNG of the current view (SDL's software renderer); "" or an error text.
// Pictures come from mediaDir/art; an empty fontFile is the default font.
std::string Screenshot(Host& h, const std::string& file, const std::string& mediaDir, const std::string& fontFile);

}  // namespace host
