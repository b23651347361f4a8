// Frame cost of drawing a busy scene with the software renderer at 1280x720:
// a backdrop and 149 outlined pictures of 0.8 to 2.5 units, as a stage has.
// Reports the median and the 99th percentile of single frames.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/renderer.h"
#include "host/scene/loader.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/malloc_count.h"

namespace fs = std::filesystem;

namespace {

// A rounded box with a dark outline and transparent corners, like the game's art.
void WritePicture(const fs::path& file, int w, int h, Uint32 fill) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  float r = std::min(w, h) * 0.25f;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      float dx = std::max({r - x, x - (w - 1 - r), 0.0f}), dy = std::max({r - y, y - (h - 1 - r), 0.0f});
      float d = std::sqrt(dx * dx + dy * dy);
      row[x] = d > r ? 0u : d > r - 4 ? 0xff3b2f2fu : fill;
    }
  }
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

struct Art {
  fs::path dir;
  Art() {
    host::InitPng();
    dir = fs::temp_directory_path() / ("brickling-render-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "art");
    WritePicture(dir / "art/backdrop.png", 2000, 1000, 0xff8ed1fcu);
    const Uint32 fills[] = {0xffd9623bu, 0xffffc83du, 0xff4a4e69u, 0xffc68642u, 0xff7bc96fu, 0xff4f8ef7u};
    for (int i = 0; i < 6; ++i) WritePicture(dir / ("art/p" + std::to_string(i) + ".png"), 80 + 34 * i, 250 - 30 * i, fills[i]);
  }
  ~Art() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

nlohmann::json Scene(bool turned) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.5f, 4.5f), ang(-180, 180);
  nlohmann::json objs = nlohmann::json::array();
  objs.push_back({{"name", "cam"}, {"position", {0, 0, -10}}, {"camera", {{"size", 5}}}});
  objs.push_back({{"name", "bg"}, {"sprite", {{"picture", "backdrop"}, {"order", -100}}}});
  for (int i = 0; i < 149; ++i) {
    nlohmann::json o = {{"name", "s" + std::to_string(i)},
                        {"position", {x(rng), y(rng)}},
                        {"sprite", {{"picture", "p" + std::to_string(i % 6)}, {"order", i % 20}}}};
    if (turned) o["rotation"] = ang(rng);
    objs.push_back(o);
  }
  return {{"objects", objs}};
}

void RenderSprites(benchmark::State& state) {
  static Art art;
  const bool turned = state.range(0) != 0;
  host::Host h({});
  host::LoadScene(h.world(), Scene(turned), "bench.json");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  {
    host::Renderer r(sdl, host::RenderSettings{(art.dir / "art").string(), "", true, surface});
    r.Draw(h);  // loads and fits the pictures
    SDL_RenderFlush(sdl);
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      r.Draw(h);
      SDL_RenderFlush(sdl);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["sprites"] = 150;
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

}  // namespace

BENCHMARK(RenderSprites)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// Each of the game's scenes as it plays its first seconds (intros, tweens,
// turning and fading sprites, particles), drawn by the software renderer at
// 1280x720 after each frame. The first frame of the scene (pictures loading)
// is reported apart from the rest, and so are the drawn frames after it that
// allocated (operator new), and those past the first frames of the scene
// shown (a scene the played one goes on to starts its own) that called malloc
// in any library (with tests/support/malloc_count.c preloaded).
// A scene's first frames load and fit its pictures; after these it is steady.
constexpr int kWarmFrames = 3;

void RenderScene(benchmark::State& state) {
  static Art art;  // the picture libraries
  const int index = static_cast<int>(state.range(0));
  host::HostConfig cfg;
  cfg.scenesDir = BRICKLING_ASSETS_SRC "/scenes";
  host::Host h(cfg);
  h.SetLogSink([](const std::string&) {});
  h.SetDiagSink([](const std::string&) {});
  if (index >= h.sceneCount()) return state.SkipWithError("no such scene");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  {
    host::Renderer r(sdl, host::RenderSettings{BRICKLING_ASSETS_OUT "/art", "", true, surface});
    std::vector<double> ms;
    ms.reserve(1 << 16);
    double first = 0;
    long allocatingFrames = 0;  // drawn frames after the first that allocated with new
    long mallocFrames = 0, mallocs = 0;  // drawn frames after the warm ones that called malloc (any library)
    for (auto _ : state) {
      h.LoadNow(index);
      int shown = h.sceneIndex(), since = 0;  // the loading screen goes on to the stage it loads
      for (int f = 0; f < 240; ++f) {
        h.Frame(1.0f / 60);
        if (h.sceneIndex() != shown) {
          shown = h.sceneIndex();
          since = 0;
        }
        const long allocs = alloc_counter::count;
        alloc_counter::counting = f > 0;
        const long calls = malloc_count::Calls();
        malloc_count::Set(since++ >= kWarmFrames);
        auto t0 = std::chrono::steady_clock::now();
        r.Draw(h);
        SDL_RenderFlush(sdl);
        const double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        alloc_counter::counting = false;
        malloc_count::Set(false);
        mallocs += malloc_count::Calls() - calls;
        mallocFrames += malloc_count::Calls() != calls;
        allocatingFrames += alloc_counter::count != allocs;
        if (f == 0)
          first = std::max(first, d);
        else
          ms.push_back(d);
      }
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["first_ms"] = first;
    if (BRICKLING_COUNT_ALLOCS) state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    if (malloc_count::Available()) {
      state.counters["malloc_frames"] = static_cast<double>(mallocFrames);
      state.counters["mallocs"] = static_cast<double>(mallocs);
    }
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}
BENCHMARK(RenderScene)->ArgName("scene")->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
