#pragma once
// SDL_image is started once per process and never shut down, so screenshots
// in the headless runtime and the window can share it. (The text library is
// loaded and started by the text cache, when first needed.)
#include <string>

namespace host {

// "" when the picture library is ready, else why not.
const std::string& InitPictureLibs();

}  // namespace host
