// Each scene's first frame in the window, as a child meets it: the whole walk
// played in-process, its frames drawn by the game's renderer into a 1280x720
// window under Xvfb (the GL driver, as `brickling` opens it) and presented,
// with the picture loader and its workers as the game runs them.
//
// The walk runs much faster than a child plays, so before each drawn frame
// the bench lets the workers finish what they were given, as the seconds a
// scene lasts would: a scene's first frame still waits for whatever it asks
// for only then. The first frames after a scene comes are all drawn, then one
// in twenty (a picture first shown in a skipped frame is taken by the next
// drawn one, and counted there).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/xvfb.h"
#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"
#include "host/core/view.h"
#include "host/host.h"
#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/renderer.h"
#include "host/playtest/playtest.h"
#include "tests/support/malloc_count.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kEveryFrameAfterArrival = 5, kThenOneIn = 20;
// A scene's first drawn frames load and fit its pictures; after these it is steady.
constexpr int kWarmFrames = 3;

// The process's resident memory now, in MiB.
double RssMiB() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_WindowWalk(benchmark::State& state) {
  if (!bench::Screen().ok()) return state.SkipWithError("no Xvfb");
  setenv("DISPLAY", bench::Screen().name.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(std::string(BRICKLING_ASSETS_SRC) + "/../tests/playtests/walk.play");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<host::PlaytestLine> lines;
  std::string error;
  if (!host::ParsePlaytest(text.str(), lines, error)) return state.SkipWithError(error.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError(SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("window_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                        kHeight, 0);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!sdl) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    return;
  }
  const std::string art = std::string(BRICKLING_ASSETS_OUT) + "/art";
  // Each scene's first drawn frame, the slowest of its arrivals in each walk.
  std::map<int, std::vector<double>> arrivals;
  std::vector<double> drawn, worstPerWalk;
  // Resident memory at each scene's arrival and its highest while shown in
  // the first walk, and after each walk.
  std::map<int, double> arrivalRss, peakRss;
  // The pictures each scene holds at its most, and their MiB (first walk).
  std::map<int, size_t> pictures;
  std::map<int, double> pictureMiB;
  std::vector<double> afterWalk;
  // Drawn frames of the GL renderer past the warm ones: those that called
  // malloc outside the GL driver and X, and the calls in and outside them.
  long steadyFrames = 0, mallocFrames = 0, mallocs = 0, driverMallocs = 0;
  const double before = RssMiB();
  for (auto _ : state) {
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    auto loader = std::make_shared<host::PictureLoader>(art);
    const host::Vec2 half = host::ViewHalfExtents(5, 16.0f / 9.0f, {kWidth, kHeight});
    loader->SetScale(kHeight / (2 * half.y) / host::Renderer::kPixelsPerUnit);
    host::HostConfig cfg;
    cfg.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
    host::Host h(cfg);
    h.SetLogSink([](const std::string&) {});
    host::Renderer renderer(sdl, host::RenderSettings{art, "", true}, loader);
    std::map<int, double> first;
    double worst = 0;
    int shown = -1, since = 0;
    h.onFrameBegin = [&] {
      if (h.sceneIndex() < 0) return;
      const bool arrived = h.sceneIndex() != shown;
      if (arrived) {
        shown = h.sceneIndex();
        since = 0;
      }
      const bool draw = since < kEveryFrameAfterArrival || since % kThenOneIn == 0;
      ++since;
      if (!draw) return;
      loader->WaitIdle();
      const bool steady = since > kWarmFrames;
      const long calls = malloc_count::Calls(), driverCalls = malloc_count::DriverCalls();
      malloc_count::Set(steady);
      const auto t0 = std::chrono::steady_clock::now();
      renderer.Draw(h);
      SDL_RenderPresent(sdl);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      malloc_count::Set(false);
      if (steady) {
        const long own = (malloc_count::Calls() - calls) - (malloc_count::DriverCalls() - driverCalls);
        ++steadyFrames;
        mallocs += own;
        driverMallocs += malloc_count::DriverCalls() - driverCalls;
        mallocFrames += own != 0;
      }
      const double rss = RssMiB();
      if (afterWalk.empty()) {  // the first walk: what a child's first play-through holds
        if (arrived) arrivalRss[shown] = std::max(arrivalRss[shown], rss);
        peakRss[shown] = std::max(peakRss[shown], rss);
        pictures[shown] = std::max(pictures[shown], renderer.ResidentPictures());
        pictureMiB[shown] = std::max(pictureMiB[shown], static_cast<double>(renderer.ResidentBytes()) / (1 << 20));
      }
      drawn.push_back(ms);
      worst = std::max(worst, ms);
      if (arrived) first[shown] = std::max(first[shown], ms);
    };
    const int start = host::Playtest::InitialScene(lines, 0);
    loader->QueueFrom([file = h.scenePath(start)] { return host::ScenePictures(file, false); });
    h.LoadNow(start);
    host::Playtest walk(h, "walk.play", 1.0f / 60);
    const host::PlaytestResult r = walk.Run(lines);
    h.onFrameBegin = nullptr;
    if (!r.passed) {
      state.SkipWithError(r.message.c_str());
      break;
    }
    for (const auto& [scene, ms] : first) arrivals[scene].push_back(ms);
    worstPerWalk.push_back(worst);
    afterWalk.push_back(RssMiB());
  }
  // The reference in the same window: a bare frame, one small texture drawn
  // and presented; what the driver and X allocate on their own each present.
  long bareCalls = 0, bareDriver = 0;
  constexpr int kBareFrames = 300;
  if (SDL_Texture* dot = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16)) {
    for (int f = 0; f < kBareFrames + kWarmFrames; ++f) {
      const long c0 = malloc_count::Calls(), d0 = malloc_count::DriverCalls();
      malloc_count::Set(f >= kWarmFrames);
      SDL_SetRenderDrawColor(sdl, 40, 90, 160, 255);
      SDL_RenderClear(sdl);
      SDL_Rect d{f % 200, 100, 16, 16};
      SDL_RenderCopy(sdl, dot, nullptr, &d);
      SDL_RenderPresent(sdl);
      malloc_count::Set(false);
      bareCalls += malloc_count::Calls() - c0;
      bareDriver += malloc_count::DriverCalls() - d0;
    }
    SDL_DestroyTexture(dot);
  }
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  // The medians over the walks, as the machine may be busy.
  double worstArrival = 0;
  int worstScene = -1;
  for (const auto& [scene, ms] : arrivals) {
    const double m = Median(ms);
    state.counters["scene_" + std::to_string(scene) + "_first_ms"] = m;
    if (m > worstArrival) {
      worstArrival = m;
      worstScene = scene;
    }
  }
  state.counters["worst_first_ms"] = worstArrival;
  state.counters["worst_first_scene"] = worstScene;
  state.counters["worst_frame_ms"] = Median(worstPerWalk);
  state.counters["frame_p50_ms"] = Median(drawn);
  state.counters["drawn_frames"] = static_cast<double>(drawn.size());
  state.counters["rss_before_mib"] = before;
  for (const auto& [scene, mib] : arrivalRss) state.counters["scene_" + std::to_string(scene) + "_arrival_mib"] = mib;
  for (const auto& [scene, mib] : peakRss) state.counters["scene_" + std::to_string(scene) + "_peak_mib"] = mib;
  for (const auto& [scene, n] : pictures) state.counters["scene_" + std::to_string(scene) + "_pictures"] = static_cast<double>(n);
  for (const auto& [scene, mib] : pictureMiB) state.counters["scene_" + std::to_string(scene) + "_picture_mib"] = mib;
  for (size_t i = 0; i < afterWalk.size(); ++i) state.counters["after_walk_" + std::to_string(i + 1) + "_mib"] = afterWalk[i];
  if (malloc_count::Available()) {
    state.counters["steady_frames"] = static_cast<double>(steadyFrames);
    state.counters["malloc_frames"] = static_cast<double>(mallocFrames);
    state.counters["mallocs"] = static_cast<double>(mallocs);
    state.counters["driver_mallocs_per_frame"] = steadyFrames ? static_cast<double>(driverMallocs) / steadyFrames : 0;
    state.counters["bare_mallocs_per_frame"] = static_cast<double>(bareCalls - bareDriver) / kBareFrames;
    state.counters["bare_driver_mallocs_per_frame"] = static_cast<double>(bareDriver) / kBareFrames;
  }
}
BENCHMARK(BM_WindowWalk)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
