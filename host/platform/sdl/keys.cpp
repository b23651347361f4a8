/*
 * Turns key and controller events into named presses on the host, so pad and keyboard drive it
 * alike; SDL reports buttons only from controllers that were opened.
 */
#include "host/platform/sdl/keys.h"

#include "host/host.h"

namespace host {

namespace {

// Scancodes go by a key's place, whatever the layout; null makes Handle return false.
const char* KeyName(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_TAB: return "tab";
    case SDL_SCANCODE_LEFT: return "left";
    case SDL_SCANCODE_RIGHT: return "right";
    case SDL_SCANCODE_UP: return "up";
    case SDL_SCANCODE_DOWN: return "down";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return "enter";
    case SDL_SCANCODE_SPACE: return "space";
    default: return nullptr;
  }
}

const char* ButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "right";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "down";
    case SDL_CONTROLLER_BUTTON_A: return "enter";
    default: return nullptr;
  }
}

}  // namespace

void KeyInput::Open() {
  // Without the controller system the keyboard still works.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  // Set only once the start succeeded, so the destructor's quit has a start to match.
  opened_ = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
}

KeyInput::~KeyInput() {
  if (opened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool KeyInput::Handle(const SDL_Event& e, Host& h) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // A held key presses once: its repeats are refused, even for a named key.
      if (e.key.repeat) return false;
      if (const char* k = KeyName(e.key.keysym.scancode)) {
        h.PressKey(k);
        return true;
      }
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
      // Unlike a key, a button without a name still counts as taken.
      if (const char* k = ButtonName(e.cbutton.button)) h.PressKey(k);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, as the open call expects, not an instance id.
      SDL_GameControllerOpen(e.cdevice.which);
      return true;
    default:
      return false;
  }
}

}  // namespace host
