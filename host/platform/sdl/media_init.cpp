/*
 * Starts PNG support on the first call and keeps the outcome: a failure is returned again, not
 * retried.
 */
#include "host/platform/sdl/media_init.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace host {

const std::string& InitPictureLibs() {
  static const std::string error = [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return std::string("SDL_image: ") + IMG_GetError();
    return std::string();
  }();
  return error;
}

}  // namespace host
