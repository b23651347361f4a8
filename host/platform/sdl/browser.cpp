#include "host/platform/sdl/browser.h"

#include "host/host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace host {

#ifdef __EMSCRIPTEN__

namespace {

void OneFrame(void* arg) {
  static bool drawn = false;
  auto* frame = static_cast<std::function<bool()>*>(arg);
  if (!(*frame)()) {
    emscripten_cancel_main_loop();
    return;
  }
  // The page follows the game's time and the scene shown (its test waits on
  // them, not on the wall clock: a slow machine runs the game slower).
  static int shown = -1;
  if (Host* h = Host::TryCurrent()) {
    // clang-format off
    EM_ASM({ Module.gameTime = $0; }, h->time());
    if (h->sceneIndex() != shown) {
      shown = h->sceneIndex();
      EM_ASM({ if (Module.onScene) Module.onScene($0); }, shown);
    }
    // clang-format on
  }
  if (!drawn) {
    drawn = true;
    // The page hides its loading picture and notes the time.
    // clang-format off
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    // clang-format on
  }
}

}  // namespace

void RunFrames(std::function<bool()> frame) {
  // The loop outlives this call (it never returns), so it owns its callback.
  auto* held = new std::function<bool()>(std::move(frame));
  // 0 frames per second: the browser's animation frames set the rate.
  emscripten_set_main_loop_arg(OneFrame, held, 0, 1);
}

bool QuitGoesToMenu(Host& h) {
  // clang-format off
  EM_ASM({ if (Module.onQuit) Module.onQuit(); });
  // clang-format on
  h.CancelQuit();
  h.RequestLoad(0);
  return true;
}

void OpenInNewTab(const std::string& url) {
  // clang-format off
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  // clang-format on
}

bool AudioRunning() {
  // clang-format off
  return EM_ASM_INT({
    var c = Module.SDL2 && Module.SDL2.audioContext;
    return c && c.state === "running" ? 1 : 0;
  }) != 0;
  // clang-format on
}

#else

void RunFrames(std::function<bool()> frame) {
  while (frame()) {
  }
}

bool QuitGoesToMenu(Host&) { return false; }

void OpenInNewTab(const std::string&) {}

bool AudioRunning() { return true; }

#endif

}  // namespace host
