// The window's keys and a game controller's buttons reach the host by name,
// in the next frame; other keys are left to the rest of the window.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/platform/sdl/keys.h"

namespace {

SDL_Event Key(SDL_Scancode s, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = s;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Button(Uint8 b) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = b;
  return e;
}

TEST(Keys, KeysAndPadButtonsGoToTheHostByNameInTheNextFrame) {
  struct Case {
    SDL_Event e;
    bool taken;
    const char* name;  // "" when the host hears nothing
  } cases[] = {
      {Key(SDL_SCANCODE_TAB), true, "tab"},
      {Key(SDL_SCANCODE_LEFT), true, "left"},
      {Key(SDL_SCANCODE_DOWN), true, "down"},
      {Key(SDL_SCANCODE_RETURN), true, "enter"},
      {Key(SDL_SCANCODE_KP_ENTER), true, "enter"},
      {Key(SDL_SCANCODE_SPACE), true, "space"},
      {Key(SDL_SCANCODE_SPACE, true), false, ""},  // a held key repeats nothing
      {Key(SDL_SCANCODE_ESCAPE), false, ""},        // the back key stays the window's
      {Key(SDL_SCANCODE_M), false, ""},
      {Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), true, "right"},
      {Button(SDL_CONTROLLER_BUTTON_DPAD_UP), true, "up"},
      {Button(SDL_CONTROLLER_BUTTON_A), true, "enter"},
      {Button(SDL_CONTROLLER_BUTTON_B), true, ""},
  };
  for (const Case& c : cases) {
    host::Host h({});
    host::KeyInput keys;
    EXPECT_EQ(keys.Handle(c.e, h), c.taken) << c.name;
    EXPECT_TRUE(h.keysNow().empty());
    h.Frame(1.0f / 60);
    const std::vector<std::string> want = *c.name ? std::vector<std::string>{c.name} : std::vector<std::string>{};
    EXPECT_EQ(h.keysNow(), want);
    h.Frame(1.0f / 60);
    EXPECT_TRUE(h.keysNow().empty()) << "a key is heard in one frame only";
  }
}

}  // namespace
