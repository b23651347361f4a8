#pragma once
// Keys and switches for the window: Tab, the arrows, Enter and Space, and a
// game controller's pad and A button, given to the host by name.
#include <SDL.h>

namespace host {

class Host;

class KeyInput {
 public:
  // Opens the game controllers already plugged in; later ones open as they come.
  void Open();
  ~KeyInput();
  // True if the event was a key or button this takes.
  bool Handle(const SDL_Event& e, Host& h);

 private:
  bool opened_ = false;
};

}  // namespace host
