#pragma once
// The window's full-screen switch (F11, the game's own switch). SDL asks the
// window manager for full screen and takes the window to be the display's
// size at once. With no window manager (an X server of its own, a kiosk)
// nothing acts on the request: the window keeps its size while the view and
// the pointer are laid out for the display's, so the picture is cropped and
// taps miss, also after switching back. Where no manager frames the window,
// the X server itself is asked for the display's size and place, and the
// window's own come back when it leaves full screen.
#include <SDL2/SDL.h>

namespace host {

class FullScreenSwitch {
 public:
  explicit FullScreenSwitch(SDL_Window* w) : window_(w) {}
  void Set(bool on);
  bool on() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

 private:
  SDL_Window* window_;
  SDL_Rect windowed_{0, 0, 0, 0};  // w > 0: the size and place to give back on leaving
};

}  // namespace host
