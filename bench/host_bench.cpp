// Cost of one headless frame of the host for a scene the size of a stage:
// 100 sprites, 20 box colliders (8 of them triggers, 10 moving through the
// others) and 10 behaviours doing a little work every frame. The argument is
// the number of such stage-sized cells laid side by side (a bigger world, not
// a denser one), to show how the frame grows with the number of objects.
// Then piles of boxes far past any stage, which the trigger step bounds.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"
#include "host/scene/loader.h"

namespace {

using namespace host;

long g_triggers = 0;

// Swings its object along a circle, looks another object up by name and
// fades its own sprite: the kind of work a stage script does each frame.
class BenchSwing : public Behaviour {
 public:
  float phase = 0, cx = 0, cy = 0;
  std::string peer;
  void Update() override {
    const float t = Time() + phase;
    SetPosition(object(), {cx + 3 * std::cos(t), cy + 2 * std::sin(1.3f * t), 0});
    Vec3 p = GetPosition(peer);
    Color c = GetSpriteColor(object());
    SetSpriteColor(object(), c.r, c.g, c.b, 0.5f + 0.5f * std::sin(t + p.x));
  }
  void OnTriggerEnter(Object&) override { ++g_triggers; }
  void OnTriggerExit(Object&) override { ++g_triggers; }
};
Register<BenchSwing> reg("BenchSwing", [](KindBuilder<BenchSwing>& k) {
  k.Field("phase", &BenchSwing::phase)
      .Field("cx", &BenchSwing::cx)
      .Field("cy", &BenchSwing::cy)
      .Field("peer", &BenchSwing::peer);
});

std::string Name(int i) {
  std::string n = "s";
  n += std::to_string(i);
  return n;
}

nlohmann::json Scene(int cells) {
  using nlohmann::json;
  json objects = json::array();
  objects.push_back({{"name", "cam"}, {"position", {0, 0, -10}}, {"camera", {{"size", 5}}}});
  constexpr int sprites = 100, colliders = 20, behaviours = 10;
  const int total = sprites * cells;
  for (int cell = 0; cell < cells; ++cell) {
    const double cx = 20.0 * (cell % 10), cy = 12.0 * (cell / 10);
    for (int k = 0; k < sprites; ++k) {
      const int i = cell * sprites + k;
      json o = {{"name", Name(i)}, {"sprite", {{"picture", "p"}, {"order", k % 7}}}};
      if (k >= colliders) {
        o["position"] = {cx + (k % 17) - 8.0, cy + (k / 17 % 9) - 4.0};  // scenery on a grid
      } else {
        // Boxes start on the path the movers swing along, so that the fixed ones
        // keep being passed. The first ones move and carry the behaviours; every
        // fifth box is a trigger, and so is every other fixed one.
        const double t = 0.9 * k;
        o["position"] = {cx + 3 * std::cos(t), cy + 2 * std::sin(1.3 * t)};
        const bool moving = k < behaviours;
        o["collider"] = {{"size", {0.8, 0.8, 1}}, {"trigger", k % 5 == 0 || (!moving && k % 2 == 0)}};
        if (moving)
          o["behaviours"] = json::array({{{"kind", "BenchSwing"},
                                          {"fields",
                                           {{"phase", 0.7 * k},
                                            {"cx", cx},
                                            {"cy", cy},
                                            {"peer", Name(total - 1 - i)}}}}});
      }
      objects.push_back(o);
    }
  }
  return {{"objects", objects}};
}

void BM_HeadlessFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Host h({});
  long diags = 0;
  h.SetDiagSink([&](const std::string&) { ++diags; });
  h.SetLogSink([](const std::string&) {});
  LoadScene(h.world(), Scene(scale), "bench.json");
  g_triggers = 0;
  for (int i = 0; i < 120; ++i) h.Frame(1.0f / 60);  // started, every buffer grown
  if (g_triggers == 0) state.SkipWithError("no trigger fired: the scene does not exercise the physics");
  g_triggers = 0;
  for (auto _ : state) {
    h.Frame(1.0f / 60);
    benchmark::ClobberMemory();
  }
  if (diags > 0) state.SkipWithError("host diagnostics during the run");
  state.counters["objects"] = static_cast<double>(h.world().Count());
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(h.world().Count()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  state.counters["triggers_per_frame"] =
      benchmark::Counter(static_cast<double>(g_triggers), benchmark::Counter::kAvgIterations);
}
// 101 to 10,001 objects, doubling; repeated, as the machine may be busy (the
// report gives the min and the median).
BENCHMARK(BM_HeadlessFrame)->RangeMultiplier(2)->Range(1, 64)->Arg(100)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// A line of /proc/self/status ("VmHWM", "VmRSS") in MiB.
double StatusMiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string k;
  double kb = 0;
  while (f >> k)
    if (k == std::string(key) + ":" && f >> kb) return kb / 1024;
  return 0;
}

// Trims the heap and sets the process's peak memory to the present.
void ResetPeak() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// 20,000 boxes at one place, far past any stage: all triggers (more pairs
// than the step's limit, which it says once) or none (no pair is ever made),
// those all alike or every other one 40 long (too big for the grid's cells).
// Beside them, the reference: the same 20,000 trigger boxes apart on a grid.
// Each frame is 0.02 s, one physics step. Peak memory: the process's while
// the scene is made and played, and while it is played alone.
void BM_StackedBoxes(benchmark::State& state) {
  // 0 spread triggers, 1 stacked triggers, 2 stacked others, 3 the same half of them long
  const int kind = static_cast<int>(state.range(0));
  constexpr int kBoxes = 20000;
  ResetPeak();
  const double base = StatusMiB("VmRSS");
  double made = 0, loaded = 0;
  {
    Host h({});
    long diags = 0;
    h.SetDiagSink([&](const std::string&) { ++diags; });
    h.SetLogSink([](const std::string&) {});
    {
      nlohmann::json objects = nlohmann::json::array();
      for (int i = 0; i < kBoxes; ++i) {
        const bool spread = kind == 0;
        objects.push_back({{"name", Name(i)},
                           {"position", {spread ? 2.0 * (i % 141) : 0.0, spread ? 2.0 * (i / 141) : 0.0}},
                           {"collider", {{"size", {kind == 3 && i % 2 ? 40 : 1, 1, 1}}, {"trigger", kind < 2}}}});
      }
      // One more box down to the left, so the pile is not where the grid
      // begins: its cells then come in no particular order.
      objects.push_back({{"name", "corner"}, {"position", {-9.5, -7.5}}, {"collider", {{"size", {1, 1, 1}}}}});
      LoadScene(h.world(), nlohmann::json{{"objects", objects}}, "stacked.json");
    }
    made = StatusMiB("VmHWM");
    ResetPeak();
    loaded = StatusMiB("VmRSS");
    for (int i = 0; i < 3; ++i) h.Frame(0.02f);
    for (auto _ : state) {
      h.Frame(0.02f);
      benchmark::ClobberMemory();
    }
    state.counters["boxes"] = kBoxes;
    state.counters["pairs"] = static_cast<double>(h.triggers().PairCount());
    state.counters["diagnostics"] = static_cast<double>(diags);
  }
  const double played = StatusMiB("VmHWM");
  state.counters["base_MiB"] = base;
  state.counters["peak_MiB"] = std::max(made, played);
  state.counters["loaded_MiB"] = loaded;
  state.counters["play_peak_MiB"] = played;
}
BENCHMARK(BM_StackedBoxes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

// The sizes' repetitions in a random order through the run, not each size's
// five in a row: on a shared machine a core can run at half speed for a while
// (its twin busy with another program), and that spell then falls on some
// repetitions of every size rather than on all of one. A flag given on the
// command line still wins.
int main(int argc, char** argv) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
