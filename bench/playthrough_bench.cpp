// A whole play-through, menu to finale and home again, in the headless runtime:
// how many times faster than real time the game runs its steps.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "game/shell/GameManager.h"
#include "game/ads/VoAdsManager.h"
#include "host/host.h"
#include "host/playtest/playtest.h"

// The script is read and parsed once, outside the timed loop; each iteration then pays for
// building a host, loading the scene and playing every step.
static void BM_PlayThrough(benchmark::State& state) {
  std::ifstream in(std::string(BRICKLING_ASSETS_SRC) + "/../tests/playtests/walk.play");
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<host::PlaytestLine> lines;
  std::string err;
  if (!host::ParsePlaytest(ss.str(), lines, err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  double gameSeconds = 0;
  for (auto _ : state) {
    // These resets are static calls, not tied to the host, so they run before each new one lest a
    // replay inherit the last one's progress.
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    host::HostConfig cfg;
    cfg.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
    host::Host h(cfg);
    h.SetLogSink([](const std::string&) {});
    h.LoadNow(host::Playtest::InitialScene(lines, 0));
    host::Playtest pt(h, "walk.play", 1.0f / 60);
    host::PlaytestResult r = pt.Run(lines);
    if (!r.passed) {
      state.SkipWithError(r.message.c_str());
      return;
    }
    // Overwritten, not summed: every iteration plays the same script.
    gameSeconds = h.time();
  }
  state.counters["game_s"] = gameSeconds;
  // kIsRate divides by elapsed CPU seconds: 300 game seconds over 4 iterations in 2 s gives 600.
  state.counters["x_real_time"] =
      benchmark::Counter(gameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayThrough)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
