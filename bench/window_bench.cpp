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

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kEveryFrameAfterArrival = 5, kThenOneIn = 20;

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
      const auto t0 = std::chrono::steady_clock::now();
      renderer.Draw(h);
      SDL_RenderPresent(sdl);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
}
BENCHMARK(BM_WindowWalk)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
