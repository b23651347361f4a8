#include "host/platform/sdl/browser.h"

#include "host/host.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#endif

namespace host {

std::string StoreWebPage(const std::string& url) {
  const std::string details = "market://details?id=", publisher = "market://search?q=pub:";
  if (url.rfind(details, 0) == 0 && url.size() > details.size())
    return "https://play.google.com/store/apps/details?id=" + url.substr(details.size());
  if (url.rfind(publisher, 0) == 0 && url.size() > publisher.size())
    return "https://play.google.com/store/apps/developer?id=" + url.substr(publisher.size());
  return url;
}

#ifdef __EMSCRIPTEN__

namespace {

bool held = false;  // the last frame was held: nothing new is on the screen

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
  if (!drawn && !held) {
    drawn = true;
    // The page hides its loading picture and notes the time.
    // clang-format off
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    // clang-format on
  }
}

}  // namespace

// Where an object is and what it shows, for the page's test: it sees only the
// canvas. JSON: found, active, visible (as a playtest's until-visible), its world
// position, its place in screen points (y up), the screen's size, its text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickling_probe(const char* name) {
  static std::string out;
  nlohmann::json j = {{"found", false}};
  if (Host* h = Host::TryCurrent()) {
    if (Object* o = h->world().Find(name)) {
      const Vec3 p = h->world().WorldPosition(*o);
      const Vec3 s = h->WorldToScreen(p);
      const bool shown = o->activeInHierarchy() && (!o->sprite || o->sprite->color.a >= 0.99f) && h->InView(p);
      j = {{"found", true}, {"active", o->activeInHierarchy()}, {"visible", shown}, {"wx", p.x}, {"wy", p.y}, {"x", s.x}, {"y", s.y},
           {"text", o->text ? o->text->text : std::string()}};
    }
  }
  out = j.dump();
  return out.c_str();
}

// A world point in screen points (y up), and the screen's size.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickling_screen_of(float x, float y) {
  static std::string out;
  nlohmann::json j = nullptr;
  if (Host* h = Host::TryCurrent()) {
    const Vec3 s = h->WorldToScreen({x, y, 0});
    const Vec2 screen = h->platform().ScreenSize();
    j = {{"x", s.x}, {"y", s.y}, {"w", screen.x}, {"h", screen.y}};
  }
  out = j.dump();
  return out.c_str();
}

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
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, StoreWebPage(url).c_str());
  // clang-format on
}

void DownloadFile(const std::string& path, const std::string& name) {
  // A link to the file's bytes in the page's own memory, clicked: the browser
  // saves it; the address is let go once the download has it.
  // clang-format off
  EM_ASM({
    var data = FS.readFile(UTF8ToString($0));
    var url = URL.createObjectURL(new Blob([data], { type: "text/plain" }));
    var a = document.createElement("a");
    a.href = url;
    a.download = UTF8ToString($1);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  }, path.c_str(), name.c_str());
  // clang-format on
}

bool PageHoldsGame() {
  // Hidden, or the stages' pictures and sounds not here yet: nothing past the
  // menu may start before they are (a file the game asks for and does not
  // find stays missing). A scene's behaviours start in the frame after its
  // load, so holding from that frame on is in time.
  const Host* h = Host::TryCurrent();
  const int scene = h ? h->sceneIndex() : 0;
  // clang-format off
  held = EM_ASM_INT({
    if (Module.holdGame) return 1;
    if ($0 < 1 || Module.stagesReady) return 0;
    if (Module.onWaitForStages) Module.onWaitForStages();
    return 1;
  }, scene) != 0;
  // clang-format on
  if (!held) return false;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return true;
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

void DownloadFile(const std::string&, const std::string&) {}

bool AudioRunning() { return true; }

bool PageHoldsGame() { return false; }

#endif

}  // namespace host
