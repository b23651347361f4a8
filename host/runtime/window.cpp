// The window runtime: an SDL2 window, real frame time at the display's rate,
// the mouse or first finger as the pointer, sound through SDL2_mixer.
#include <SDL2/SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <vector>

#include "host/core/boundary.h"
#include "host/core/view.h"
#include "host/host.h"
#include "host/media/model_audio.h"
#include "host/platform/sdl/browser.h"
#include "host/platform/sdl/late_audio.h"
#include "host/platform/sdl/mixer_audio.h"
#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/renderer.h"
#include "host/platform/sdl/shapes.h"
#include "host/runtime/options.h"
#include "host/platform/sdl/layer.h"
#include "host/runtime/run_support.h"
#include "host/scene/loader.h"

namespace host {

namespace {

// The system's preferred languages, most wanted first; LANG when SDL knows none.
std::vector<std::string> PreferredLocales() {
  std::vector<std::string> out;
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    for (SDL_Locale* l = list; l->language; ++l) out.emplace_back(l->language);
    SDL_free(list);
  }
  if (out.empty())
    if (const char* lang = std::getenv("LANG")) out.emplace_back(lang);
  return out;
}

class WindowPlatform : public Platform {
 public:
  WindowPlatform(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) {}
  void OpenUrl(const std::string& url) override {
    if (kInBrowser) return OpenInNewTab(url);
    if (SDL_OpenURL(url.c_str()) != 0) Diag("cannot open " + url + ": " + SDL_GetError());
  }
  void SetFullScreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
  void ShowCursor() override { SDL_ShowCursor(SDL_ENABLE); }
  void SetLandscapeLeft() override { SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft"); }
  Vec2 ScreenSize() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return {1280, 720};
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  bool fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

// Mouse and touch positions in the host's screen points: drawable pixels,
// origin bottom-left.
class PointerInput {
 public:
  PointerInput(SDL_Window* w, const WindowPlatform& p) : window_(w), platform_(p) {}

  void Handle(const SDL_Event& e, Pointer& ptr) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_ || mouse_) break;
        mouse_ = true;
        ptr.Press(FromWindow(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_) break;
        ptr.MoveTo(FromWindow(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_) break;
        mouse_ = false;
        ptr.MoveTo(FromWindow(e.button.x, e.button.y));
        ptr.Release();
        break;
      case SDL_FINGERDOWN:
        if (finger_ || mouse_) break;  // a second finger is ignored
        finger_ = true;
        fingerId_ = e.tfinger.fingerId;
        touchId_ = e.tfinger.touchId;
        ptr.Press(FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (Tracked(e)) ptr.MoveTo(FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (!Tracked(e)) break;
        finger_ = false;
        ptr.MoveTo(FromTouch(e.tfinger.x, e.tfinger.y));
        ptr.Release();
        break;
      default:
        break;
    }
  }

 private:
  bool Tracked(const SDL_Event& e) const {
    return finger_ && e.tfinger.fingerId == fingerId_ && e.tfinger.touchId == touchId_;
  }
  Vec2 FromWindow(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 s = platform_.ScreenSize();
    float px = (static_cast<float>(x) + 0.5f) * s.x / static_cast<float>(std::max(1, ww));
    float py = (static_cast<float>(y) + 0.5f) * s.y / static_cast<float>(std::max(1, wh));
    return {px, s.y - py};
  }
  Vec2 FromTouch(float x, float y) const {
    Vec2 s = platform_.ScreenSize();
    return {x * s.x, (1 - y) * s.y};
  }

  SDL_Window* window_;
  const WindowPlatform& platform_;
  bool mouse_ = false, finger_ = false;
  SDL_FingerID fingerId_ = 0;
  SDL_TouchID touchId_ = 0;
};

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();  // also ends what SDL started on the side (D-Bus, the GL driver)
  }
};

// The host's own share of a frame, without the wait for the display.
void PrintWorkStats(std::vector<double> ms, const char* renderer, bool vsync) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
  std::fprintf(stderr, "update+draw ms p50 %.3f p95 %.3f p99 %.3f  renderer %s%s\n", pct(0.5), pct(0.95), pct(0.99),
               renderer, vsync ? ", vsync" : ", paced by waiting");
}

}  // namespace

int RunWindowRuntime(const RunOptions& o) {
#ifdef __GLIBC__
  // Pictures are decoded on worker threads and freed on this one once they are
  // textures: with one malloc arena the textures reuse that memory, where each
  // worker's own arena would keep it.
  mallopt(M_ARENA_MAX, 1);
  // A fixed threshold: every picture buffer of 256 KiB or more is its own
  // mapping, given back when freed. Left to glibc, the threshold climbs with
  // the first large free and later pictures leave resident holes in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
  HOST_FRAME_STATE SdlSession sdl;
  if (const std::string& e = InitPng(); !e.empty()) {
    std::fprintf(stderr, "brickling: %s\n", e.c_str());
    return 2;
  }
  // The first scene's shown pictures decode while the window and its renderer
  // open; its hidden ones wait until the first frame is on the screen.
  HOST_FRAME_STATE auto pictures = std::make_shared<PictureLoader>(o.mediaDir + "/art");
  // Fitted to the window the options ask for, as a camera of size 5 sees it;
  // the renderer corrects the scale with its first frame if that guess is off.
  const Vec2 half = ViewHalfExtents(5, 16.0f / 9.0f, {static_cast<float>(o.width), static_cast<float>(o.height)});
  pictures->SetScale(static_cast<float>(o.height) / (2 * half.y) / Renderer::kPixelsPerUnit);
  pictures->QueueFrom([scenes = o.scenesDir, start = o.start] {
    try {
      const std::vector<std::string> table = LoadBuildTable(scenes);
      if (start >= 0 && static_cast<size_t>(start) < table.size()) return ScenePictures(table[static_cast<size_t>(start)], false);
    } catch (const SceneError&) {
      // the host says what is wrong with the table
    }
    return std::vector<std::string>{};
  });
  // The shapes particles and bars are drawn with are worked out meanwhile too.
  std::future<void> shapes;
  if (!kInBrowser) shapes = std::async(std::launch::async, Shapes::Prepare);
  // Touches are the pointer themselves; SDL's mouse copies of them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "brickling: cannot start the video system: %s\n", SDL_GetError());
    return 2;
  }
  sdl.window = SDL_CreateWindow("Brickling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl.window) {
    std::fprintf(stderr, "brickling: cannot open the window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_SetWindowMinimumSize(sdl.window, 480, 270);
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  bool software = false;
  if (!sdl.renderer) {
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    software = true;
  }
  if (!sdl.renderer) {
    std::fprintf(stderr, "brickling: cannot draw into the window: %s\n", SDL_GetError());
    return 2;
  }
  HOST_FRAME_STATE SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl.renderer, &info);
  software = software || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  HOST_FRAME_STATE const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // Smooth scaling where it is cheap; the software renderer's is not.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, software ? "0" : "1");

  // The platform and the sound outlive the host, whose teardown may still use them.
  HOST_FRAME_STATE WindowPlatform platform(sdl.window, sdl.renderer);
  // The sound device opens with the second frame (startSound below); without
  // one the game still runs, its sounds timed as in tests.
  HOST_FRAME_STATE auto mixer = std::make_unique<MixerAudio>();
  HOST_FRAME_STATE ModelAudio model;
  HOST_FRAME_STATE LateAudio sound;
  HOST_FRAME_STATE const std::string lang = ChooseLanguage(o, PreferredLocales());

  HOST_FRAME_STATE std::unique_ptr<Host> hp = MakeHost(o);
  if (!hp) return 2;
  HOST_FRAME_STATE Host& h = *hp;
  h.SetKeepLog(false);
  if (!lang.empty()) h.SetSetting("lang", lang);
  HOST_FRAME_STATE RunSinks sinks;
  if (!sinks.Open(h, o)) return 2;
  h.SetPlatform(&platform);
  h.SetAudio(&sound);
  HOST_FRAME_STATE auto startSound = [&] {
    std::string error;
    if (mixer->Open(o.mediaDir + "/sounds", error)) {
      mixer->SetLanguage(lang);
      sound.Start(*mixer);
      return;
    }
    mixer.reset();
    model.LoadLengths(o.mediaDir + "/sounds/lengths.txt");
    if (!lang.empty()) model.LoadLengths(o.mediaDir + "/sounds/lang/" + lang + "/lengths.txt");
    sound.Start(model);
    h.Diagnostic("no sound device (" + error + "); the game runs silent");
  };

  // Pictures fitted to the view: the software renderer copies them unscaled,
  // and a GPU holds none larger than a screen with fewer pixels per unit shows.
  if (shapes.valid()) shapes.get();
  HOST_FRAME_STATE Renderer renderer(sdl.renderer, RenderSettings{o.mediaDir + "/art", o.fontFile, true}, pictures);
  HOST_FRAME_STATE PointerInput input(sdl.window, platform);

  // The display's rate, for pacing frames when vsync does not.
  int hz = 60;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(sdl.window)), &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  HOST_FRAME_STATE const double period = 1.0 / hz;

  HOST_FRAME_STATE std::vector<double> frameMs, workMs;
  if (o.stats) {
    frameMs.reserve(1 << 16);
    workMs.reserve(1 << 16);
  }
  using Clock = std::chrono::steady_clock;
  try {
    h.LoadNow(o.start);
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", e.what());
    return 2;
  }
  HOST_FRAME_STATE Clock::time_point last = Clock::now();
  HOST_FRAME_STATE float dt = static_cast<float>(period);
  HOST_FRAME_STATE long n = 0;
  HOST_FRAME_STATE int rc = 0;
  // One frame; false when the run ends.
  auto frame = [&]() -> bool {
    if (o.frames >= 0 && n >= o.frames) return false;
    if (PageHoldsGame()) return (last = Clock::now(), true);
    ++n;
    if (n == 2) startSound();  // the first frame is on the screen
    try {
      SDL_Event e;
      bool closed = false;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) closed = true;
        else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
          platform.SetFullScreen(!platform.fullScreen());
        else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_M && !e.key.repeat)
          h.SetMuted(!h.muted());
        else if (e.type == SDL_KEYUP &&
                 (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
          h.pointer().Back();
        else
          input.Handle(e, h.pointer());
      }
      if (closed) {
        h.RequestQuit();
        return false;
      }
      Clock::time_point t0 = Clock::now();
      h.Frame(dt);
      if (h.quitRequested() && !QuitGoesToMenu(h)) return false;
      renderer.Draw(h);
      Clock::time_point t1 = Clock::now();
      SDL_RenderPresent(sdl.renderer);
      // Without vsync, or when it does not hold (a hidden window), wait out the
      // frame. A page must not wait: the browser paces its frames.
      double spent = std::chrono::duration<double>(Clock::now() - last).count();
      if (!kInBrowser && (!vsync || spent < period * 0.5) && spent < period)
        SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
      Clock::time_point now = Clock::now();
      double real = std::chrono::duration<double>(now - last).count();
      last = now;
      dt = static_cast<float>(std::clamp(real, 0.0, 0.1));  // a stall is not a leap
      if (o.stats) {
        frameMs.push_back(real * 1000);
        workMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
      return true;
    } catch (const SceneError& e) {
      std::fprintf(stderr, "brickling: %s\n", e.what());
      rc = 2;
      return false;
    }
  };
  RunFrames(frame);
  if (rc != 0) return rc;
  if (o.stats) {
    PrintStats(frameMs);
    PrintWorkStats(workMs, info.name ? info.name : "?", vsync);
  }
  PrintRepeatedDiagnostics(h);
  if (std::string lost = sinks.Failure(h); !lost.empty()) {
    std::fprintf(stderr, "%s\n", lost.c_str());
    return 2;
  }
  return 0;
}

}  // namespace host
