// The window runtime: an SDL2 window, real frame time at the display's rate,
// the mouse or first finger as the pointer, sound through SDL2_mixer.
#include <SDL2/SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/core/boundary.h"
#include "host/core/quote.h"
#include "host/core/view.h"
#include "host/host.h"
#include "host/media/model_audio.h"
#include "host/platform/sdl/browser.h"
#include "host/platform/sdl/full_screen.h"
#include "host/platform/sdl/late_audio.h"
#include "host/platform/sdl/mixer_audio.h"
#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/keys.h"
#include "host/platform/sdl/renderer.h"
#include "host/platform/sdl/shapes.h"
#include "host/runtime/frame_stats.h"
#include "host/playtest/playtest.h"
#include "host/playtest/recorder.h"
#include "host/runtime/run_support.h"
#include "host/runtime/window.h"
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
  WindowPlatform(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r), fullScreen_(w) {}
  void OpenUrl(const std::string& url) override {
    if (kInBrowser) return OpenInNewTab(url);
    if (SDL_OpenURL(url.c_str()) != 0) Diag("cannot open " + url + ": " + SDL_GetError());
  }
  void SetFullScreen(bool on) override { fullScreen_.Set(on); }
  void ShowCursor() override { SDL_ShowCursor(SDL_ENABLE); }
  void SetLandscapeLeft() override { SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft"); }
  Vec2 ScreenSize() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return {1280, 720};
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  bool fullScreen() const { return fullScreen_.on(); }
  // A page hands its recording over; the save waits for the end of the frame
  // that asked, so the file has it.
  void SaveRecording() override { saveAsked = kInBrowser && CanSaveRecording(); }
  bool saveAsked = false;

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  FullScreenSwitch fullScreen_;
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
        Press(ptr, FromWindow(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_) break;
        MoveTo(ptr, FromWindow(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_) break;
        mouse_ = false;
        MoveTo(ptr, FromWindow(e.button.x, e.button.y));
        Release(ptr);
        break;
      case SDL_FINGERDOWN:
        if (finger_ || mouse_) break;  // a second finger is ignored
        finger_ = true;
        fingerId_ = e.tfinger.fingerId;
        touchId_ = e.tfinger.touchId;
        Press(ptr, FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (Tracked(e)) MoveTo(ptr, FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (!Tracked(e)) break;
        finger_ = false;
        MoveTo(ptr, FromTouch(e.tfinger.x, e.tfinger.y));
        Release(ptr);
        break;
      default:
        break;
    }
  }

  // The screen point a mouse event at window point (x, y) gives.
  Vec2 ScreenOf(int x, int y) const { return FromWindow(x, y); }
  // Told each pointer event as the pointer gets it (--record).
  std::function<void(char kind, Vec2 screen)> seen;  // 'd'own, 'm'ove, 'u'p

 private:
  void Press(Pointer& ptr, Vec2 s) {
    ptr.Press(s);
    if (seen) seen('d', s);
  }
  void MoveTo(Pointer& ptr, Vec2 s) {
    ptr.MoveTo(s);
    if (seen) seen('m', s);
  }
  void Release(Pointer& ptr) {
    ptr.Release();
    if (seen) seen('u', {});
  }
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

// A playtest's pointer in the window: SDL events pushed at the window point
// of the target, which the window's PointerInput then takes like the mouse's.
class WindowInput : public PlaytestInput {
 public:
  WindowInput(SDL_Window* w, const WindowPlatform& p, const PointerInput& in) : window_(w), platform_(p), in_(in) {}
  void Press(Vec2 s) override {
    pos_ = s;
    PushButton(SDL_MOUSEBUTTONDOWN, s);
  }
  void MoveTo(Vec2 s) override {
    pos_ = s;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.state = SDL_BUTTON_LMASK;
    WindowPoint(s, e.motion.x, e.motion.y);
    SDL_PushEvent(&e);
  }
  void Release() override { PushButton(SDL_MOUSEBUTTONUP, pos_); }
  void Back() override {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(window_);
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      e.key.keysym.sym = SDLK_ESCAPE;
      SDL_PushEvent(&e);
    }
  }
  void Resize(Vec2 size) override {
    // Drawable pixels, as recorded; the window is sized in its own points.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 now = platform_.ScreenSize();
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(size.x * static_cast<float>(ww) / now.x))),
                      std::max(1, static_cast<int>(std::lround(size.y * static_cast<float>(wh) / now.y))));
  }

 private:
  void PushButton(Uint32 type, Vec2 s) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    WindowPoint(s, e.button.x, e.button.y);
    SDL_PushEvent(&e);
  }
  // The window point whose event gives screen point s: exactly, where one does
  // (a recording made in a window of this size), else the nearest.
  void WindowPoint(Vec2 s, Sint32& x, Sint32& y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 size = platform_.ScreenSize();
    const int cx = static_cast<int>(std::floor(s.x * static_cast<float>(ww) / size.x));
    const int cy = static_cast<int>(std::floor((size.y - s.y) * static_cast<float>(wh) / size.y));
    x = std::clamp(cx, 0, ww - 1);
    y = std::clamp(cy, 0, wh - 1);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Vec2 p = in_.ScreenOf(cx + dx, cy + dy);
        if (p.x == s.x && p.y == s.y) {
          x = cx + dx;
          y = cy + dy;
          return;
        }
      }
  }

  SDL_Window* window_;
  const WindowPlatform& platform_;
  const PointerInput& in_;
  Vec2 pos_{};
};

// While recording: the device plays the sounds, and the clip lengths (as in
// a headless run) say whether a voice still plays, so that the game asks and
// is answered in a replay as it was in the window.
class TimedAudio : public AudioBackend {
 public:
  TimedAudio(AudioBackend& play, ModelAudio& time) : play_(play), time_(time) {}
  int Play(const std::string& clip, bool loop, float volume, double now) override {
    const int v = time_.Play(clip, loop, volume, now);
    if (voices_.size() > 256)  // the finished ones are forgotten now and then
      for (auto it = voices_.begin(); it != voices_.end();)
        it = time_.IsPlaying(it->first, now) ? std::next(it) : voices_.erase(it);
    voices_[v] = play_.Play(clip, loop, volume, now);
    return v;
  }
  void Stop(int voice) override {
    time_.Stop(voice);
    if (auto it = voices_.find(voice); it != voices_.end()) {
      play_.Stop(it->second);
      voices_.erase(it);
    }
  }
  bool IsPlaying(int voice, double now) const override { return time_.IsPlaying(voice, now); }
  void SetMasterVolume(float volume) override {
    time_.SetMasterVolume(volume);
    play_.SetMasterVolume(volume);
  }

 private:
  AudioBackend& play_;
  ModelAudio& time_;
  std::map<int, int> voices_;  // the lengths' voice: the device's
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
void PrintWorkStats(const FrameHistogram& ms, const char* renderer, bool vsync) {
  if (ms.count() == 0) return;
  std::fprintf(stderr, "update+draw ms p50 %.3f p95 %.3f p99 %.3f  renderer %s%s\n", ms.Percentile(0.5),
               ms.Percentile(0.95), ms.Percentile(0.99), renderer, vsync ? ", vsync" : ", paced by waiting");
}

using Clock = std::chrono::steady_clock;

// Everything a window run keeps from one frame to the next. Members are torn
// down in reverse: the platform and the sound outlive the host, whose teardown
// may still use them. In a page the browser calls each frame after RunWindow
// has returned, so the frame callback holds this.
class WindowRun {
 public:
  // A copy of the options: in a page, main's are gone by the first frame.
  explicit WindowRun(const RunOptions& o, std::vector<PlaytestLine> lines = {}, PlaytestHeader header = {})
      : o_(o), lines_(std::move(lines)), header_(std::move(header)) {}
  // Opens the window and loads the first scene: 0, or the exit status.
  int Open();
  // One frame (of exactly `dt` when given); false when the run ends.
  bool Frame(std::optional<float> dt = std::nullopt);
  // Plays --playtest in the window, frame by frame: its exit status.
  int Play();
  // After the last frame: the exit status.
  int Finish();

 private:
  void StartSound();
  // A PNG of the window's picture of the current frame; "" or why not.
  std::string Screenshot(const std::string& file);

  const RunOptions o_;
  const std::vector<PlaytestLine> lines_;
  const PlaytestHeader header_;
  SdlSession sdl_;
  std::shared_ptr<PictureLoader> pictures_;
  SDL_RendererInfo info_{};
  bool vsync_ = false;
  std::optional<WindowPlatform> platform_;
  // The sound device opens with the second frame (StartSound); without one
  // the game still runs, its sounds timed as in tests.
  std::unique_ptr<MixerAudio> mixer_ = std::make_unique<MixerAudio>();
  ModelAudio model_;
  LateAudio sound_;
  ModelAudio timing_;  // while recording: how long each sound plays, as the game is told
  std::optional<TimedAudio> timed_;
  std::string lang_;
  std::unique_ptr<Host> host_;
  RunSinks sinks_;
  std::optional<Renderer> renderer_;
  std::optional<PointerInput> input_;
  KeyInput keys_;  // Tab, arrows, Enter and Space, a game controller
  std::optional<WindowInput> playInput_;
  std::optional<Playtest> playtest_;
  Recorder record_;
  // While recording: the window's smoothed frame time, the step it is given,
  // and the real time the game clock has still to catch up.
  double pace_ = 0, pacedStep_ = 0, debt_ = 0;
  bool framesOut_ = false;  // a frame was asked for past --frames
  double period_ = 1.0 / 60;
  FrameHistogram frameMs_, workMs_;
  Clock::time_point last_;
  float dt_ = 0;
  long n_ = 0;
  int rc_ = 0;
  int scene_ = -1;     // the scene the last frame drew
  long trimAt_ = -1;   // the frame after an arrival that gives freed memory back

  // A new scene: the last one's long sounds go, and once its pictures are in
  // (a second later) the heap gives back what the last one freed.
  void Arrived(int scene) {
    scene_ = scene;
    if (mixer_) mixer_->DropLongClips();
    trimAt_ = n_ + 60;
  }
  static void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }
};

int WindowRun::Open() {
  const RunOptions& o = o_;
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
  if (const std::string& e = InitPng(); !e.empty()) {
    std::fprintf(stderr, "brickling: %s\n", e.c_str());
    return 2;
  }
  // The first scene's shown pictures decode while the window and its renderer
  // open; its hidden ones wait until the first frame is on the screen.
  pictures_ = std::make_shared<PictureLoader>(o.mediaDir + "/art");
  // Fitted to the window the options ask for, as a camera of size 5 sees it;
  // the renderer corrects the scale with its first frame if that guess is off.
  const Vec2 half = ViewHalfExtents(5, 16.0f / 9.0f, {static_cast<float>(o.width), static_cast<float>(o.height)});
  pictures_->SetScale(static_cast<float>(o.height) / (2 * half.y) / Renderer::kPixelsPerUnit);
  pictures_->QueueFrom([scenes = o.scenesDir, start = o.start] {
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
  sdl_.window = SDL_CreateWindow("Brickling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl_.window) {
    std::fprintf(stderr, "brickling: cannot open the window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_SetWindowMinimumSize(sdl_.window, 480, 270);
  sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  bool software = false;
  if (!sdl_.renderer) {
    sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_SOFTWARE);
    software = true;
  }
  if (!sdl_.renderer) {
    std::fprintf(stderr, "brickling: cannot draw into the window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GetRendererInfo(sdl_.renderer, &info_);
  software = software || (info_.flags & SDL_RENDERER_SOFTWARE) != 0;
  vsync_ = (info_.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // Smooth scaling where it is cheap; the software renderer's is not.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, software ? "0" : "1");

  platform_.emplace(sdl_.window, sdl_.renderer);
  lang_ = ChooseLanguage(o, PreferredLocales());

  host_ = MakeHost(o);
  if (!host_) return 2;
  Host& h = *host_;
  // A playtest reads the game's log lines back; a plain run keeps none.
  h.SetKeepLog(!lines_.empty());
  ApplyPlaytestSettings(header_, h);
  if (!lang_.empty()) h.SetSetting("lang", lang_);
  if (!sinks_.Open(h, o)) return 2;
  h.SetPlatform(&*platform_);
  h.SetAudio(&sound_);
  if (!o.recordFile.empty()) {
    if (!record_.Open(o.recordFile) && kInBrowser) {
      h.Diagnostic("cannot keep a recording of the session; the game runs without");
    } else if (!record_.on()) {
      std::fprintf(stderr, "brickling: %s: cannot write the recording\n", EscapeControls(o.recordFile).c_str());
      return 2;
    }
  }
  if (record_.on()) {
    timing_.LoadLengthsFor(o.mediaDir, lang_);
    timed_.emplace(sound_, timing_);
    h.SetAudio(&*timed_);
  }
  platform_->SetRecording(record_.on() || header_.recording);

  // Pictures fitted to the view: the software renderer copies them unscaled,
  // and a GPU holds none larger than a screen with fewer pixels per unit shows.
  if (shapes.valid()) shapes.get();
  renderer_.emplace(sdl_.renderer, RenderSettings{o.mediaDir + "/art", o.fontFile, true}, pictures_);
  input_.emplace(sdl_.window, *platform_);
  keys_.Open();
  if (record_.on())
    input_->seen = [this](char kind, Vec2 s) {
      // The screen a press is hit-tested on comes first.
      record_.Size(platform_->ScreenSize());
      if (kind == 'd') record_.Down(s, *host_, host_->pointer().HitTest(host_->world(), host_->View(), s));
      else if (kind == 'm') record_.Move(s);
      else record_.Up();
    };

  // The display's rate, for pacing frames when vsync does not.
  int hz = 60;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(sdl_.window)), &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  period_ = 1.0 / hz;
  // --fps paces the window itself (a slow or a fast display, for tests).
  if (o.fpsGiven) {
    period_ = 1.0 / o.fps;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    if (SDL_RenderSetVSync(sdl_.renderer, 0) == 0) vsync_ = false;
#endif
  }

  if (!lines_.empty()) {
    playtest_.emplace(h, o.playtest, static_cast<float>(period_));
    // A malformed script fails before its first scene loads.
    if (std::string bad = playtest_->Check(lines_); !bad.empty()) {
      std::fprintf(stderr, "%s\n", EscapeControls(bad).c_str());
      return 1;
    }
  }
  if (record_.on()) {
    Recorder::Start st{o.seed, platform_->ScreenSize(), lang_, h.muted(), {}, o.start};
    for (const auto& [key, value] : h.settings())
      if (key != "lang") st.settings.emplace_back(key, value);
    record_.Header(st);
  }
  try {
    h.LoadNow(o.start);
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", EscapeControls(e.what()).c_str());
    return 2;
  }
  last_ = Clock::now();
  dt_ = static_cast<float>(period_);
  pace_ = pacedStep_ = period_;
  return 0;
}

void WindowRun::StartSound() {
  Host& h = *host_;
  std::string error;
  if (mixer_->Open(o_.mediaDir + "/sounds", error)) {
    mixer_->SetLanguage(lang_);
    sound_.Start(*mixer_);
    return;
  }
  mixer_.reset();
  model_.LoadLengthsFor(o_.mediaDir, lang_);
  sound_.Start(model_);
  h.Diagnostic("no sound device (" + error + "); the game runs silent");
}

bool WindowRun::Frame(std::optional<float> dt) {
  if (o_.frames >= 0 && n_ >= o_.frames) {
    framesOut_ = true;
    return false;
  }
  if (PageHoldsGame()) return (last_ = Clock::now(), true);  // a hidden tab or a phone held upright
  ++n_;
  if (n_ == 2) StartSound();  // the first frame is on the screen
  Host& h = *host_;
  if (record_.on()) record_.Scene(h.sceneIndex());
  try {
    SDL_Event e;
    bool closed = false;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) closed = true;
      else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
        platform_->SetFullScreen(!platform_->fullScreen());
      else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_M && !e.key.repeat) {
        h.SetMuted(!h.muted());
        if (record_.on()) record_.Mute(h.muted());
      } else if (e.type == SDL_KEYUP &&
                 (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) {
        h.pointer().Back();
        if (record_.on()) record_.Back();
      } else if (const size_t before = h.keysPending().size(); keys_.Handle(e, h)) {
        if (record_.on())
          for (size_t k = before; k < h.keysPending().size(); ++k) record_.Key(h.keysPending()[k]);
      } else {
        input_->Handle(e, h.pointer());
      }
    }
    if (closed) {
      if (record_.on()) record_.Close();
      h.RequestQuit();
      return false;
    }
    const float step = dt ? *dt : dt_;
    if (record_.on()) record_.Size(platform_->ScreenSize());
    Clock::time_point t0 = Clock::now();
    h.Frame(step);
    if (record_.on()) record_.Frame(step, h);
    if (platform_->saveAsked) {
      platform_->saveAsked = false;
      DownloadFile(o_.recordFile, "brickling-session.play");
    }
    if (h.quitRequested() && !QuitGoesToMenu(h)) return false;
    if (h.sceneIndex() != scene_) Arrived(h.sceneIndex());
    renderer_->Draw(h);
    if (n_ == trimAt_) ReturnFreedMemory();
    Clock::time_point t1 = Clock::now();
    SDL_RenderPresent(sdl_.renderer);
    // Without vsync, or when it does not hold (a hidden window), wait out the
    // frame. A page must not wait: the browser paces its frames.
    double spent = std::chrono::duration<double>(Clock::now() - last_).count();
    if (!kInBrowser && (!vsync_ || spent < period_ * 0.5) && spent < period_)
      SDL_Delay(static_cast<Uint32>((period_ - spent) * 1000));
    Clock::time_point now = Clock::now();
    double real = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    dt_ = static_cast<float>(std::clamp(real, 0.0, 0.1));  // a stall is not a leap
    if (record_.on()) {
      // The frame time follows the window's smoothed pace in quarter periods,
      // so a recording's steps repeat (a busy machine's frames of one and two
      // periods in turn give one step of 1.5). A frame that finds the game
      // clock behind the real one by more than a period (or 50 ms) takes the
      // difference up; ahead of it, as with frames a little short of the
      // period, the game keeps its step.
      const double r = std::clamp(real, 0.0, 0.1), q = period_ / 4, slack = std::max(period_, 0.05);
      pace_ += 0.05 * (r - pace_);
      if (std::fabs(pace_ - pacedStep_) > 0.75 * q) pacedStep_ = std::max(q, q * std::round(pace_ / q));
      double step = pacedStep_;
      debt_ = std::max(debt_ + r - step, -slack);
      if (debt_ > slack) {
        const double c = std::min(debt_, 0.1 - step);
        step += c;
        debt_ -= c;
      }
      dt_ = static_cast<float>(step);
    }
    if (o_.stats) {
      frameMs_.Add(real * 1000);
      workMs_.Add(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return true;
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", EscapeControls(e.what()).c_str());
    rc_ = 2;
    return false;
  }
}

std::string WindowRun::Screenshot(const std::string& file) {
  if (const std::string& e = InitPng(); !e.empty()) return e;
  int w = 0, ht = 0;
  if (SDL_GetRendererOutputSize(sdl_.renderer, &w, &ht) != 0) return std::string("screenshot: ") + SDL_GetError();
  // The back buffer is undefined once presented: the frame is drawn again.
  renderer_->Draw(*host_);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return std::string("screenshot surface: ") + SDL_GetError();
  std::string error;
  if (SDL_RenderReadPixels(sdl_.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
    error = std::string("cannot read the window: ") + SDL_GetError();
  else if (std::string e = WritePng(s, file); !e.empty())
    error = file + ": cannot write the screenshot: " + e;
  SDL_FreeSurface(s);
  return error;
}

int WindowRun::Play() {
  Playtest& pt = *playtest_;
  playInput_.emplace(sdl_.window, *platform_, *input_);
  pt.SetInput(&*playInput_);
  pt.SetFrame([this](std::optional<float> dt) { return Frame(dt); });
  pt.SetScreenshot([this](const std::string& file) { return Screenshot(file); });
  const PlaytestResult r = pt.Run(lines_);
  if (rc_ != 0) return rc_;
  if (framesOut_) {
    // The line running when the frames ran out was cut short, not failed.
    std::fprintf(stderr, "%s: --frames %ld ran out; %d line(s) left unrun\n", o_.playtest.c_str(), o_.frames,
                 static_cast<int>(lines_.size()) - r.linesRun + 1);
    PlaytestResult ended;
    ended.passed = true;
    return PlaytestExit(ended, *host_, o_);
  }
  return PlaytestExit(r, *host_, o_);
}

int WindowRun::Finish() {
  if (rc_ != 0) return rc_;
  if (o_.stats) {
    PrintStats(frameMs_);
    PrintWorkStats(workMs_, info_.name ? info_.name : "?", vsync_);
  }
  PrintRepeatedDiagnostics(*host_);
  if (std::string lost = sinks_.Failure(*host_); !lost.empty()) {
    std::fprintf(stderr, "%s\n", lost.c_str());
    return 2;
  }
  if (const int e = record_.error()) {
    std::fprintf(stderr, "brickling: %s: cannot write the recording: %s\n", EscapeControls(o_.recordFile).c_str(),
                 std::strerror(e));
    return 2;
  }
  return 0;
}

}  // namespace

int RunWindow(const RunOptions& given) {
  RunOptions o = given;
  if (kInBrowser && !o.recordFile.empty()) {
    std::fprintf(stderr, "brickling: --record needs a desktop window\n");
    return 2;
  }
  // A page records every session in its own memory, for a grown-up to save.
  if (kInBrowser && o.playtest.empty()) o.recordFile = kPageRecording;
  std::vector<PlaytestLine> lines;
  PlaytestHeader header;
  if (!o.playtest.empty()) {
    // A page's frames come from the browser: nothing may play them in a loop.
    if (kInBrowser) {
      std::fprintf(stderr, "brickling: --playtest needs --headless in a page\n");
      return 2;
    }
    if (const int rc = ReadPlaytestFile(o.playtest, lines); rc >= 0) return rc;
    header = ReadPlaytestHeader(lines);
    ApplyPlaytestHeader(header, o);
    o.start = Playtest::InitialScene(lines, o.start);
  }
  const bool play = !lines.empty();
  auto run = std::make_shared<WindowRun>(o, std::move(lines), std::move(header));
  if (const int rc = run->Open(); rc != 0) return rc;
  if (play) {
    const int rc = run->Play();
    const int end = run->Finish();
    return end != 0 ? end : rc;
  }
  // The frames' callback holds the run: in a page it outlives this call.
  RunFrames([run] { return run->Frame(); });
  return run->Finish();
}

}  // namespace host
