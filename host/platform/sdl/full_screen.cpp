#include "host/platform/sdl/full_screen.h"

#include <cstring>

namespace host {

namespace {
// An X11 window that no manager has put a frame round (borders 0 while
// windowed): no one will act on a full-screen request. Elsewhere (Wayland,
// a page) SDL's own switch is left alone.
bool Unmanaged(SDL_Window* w) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && top == 0 && left == 0 && bottom == 0 &&
         right == 0;
}
}  // namespace

void FullScreenSwitch::Set(bool on) {
  if (on == this->on()) return;
  if (on) {
    windowed_ = {0, 0, 0, 0};
    SDL_Rect display;
    if (Unmanaged(window_) && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  if (windowed_.w > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    windowed_ = {0, 0, 0, 0};
  }
}

}  // namespace host
