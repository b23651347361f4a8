#pragma once
// SDL_image and SDL_ttf are started once per process and never shut down, so
// screenshots in the headless runtime and the window can share them.
#include <string>

namespace host {

// "" when the picture and font libraries are ready, else why not.
const std::string& InitPictureAndFontLibs();

}  // namespace host
