// The game as a user starts it, each command timed from its spawn to its exit
// (start-up included) with its peak memory, beside its reference in the same run:
//   FirstFrame          three programs in turn, each round starting with the
//                       next of them (counters game_, bare_ and texture_;
//                       *_present_* from the exec to the first present
//                       returning, bench/first_present.c, without the
//                       teardown; present_ratio_median the median of the
//                       rounds' game/bare present ratios):
//                       brickling --frames 1 under Xvfb: the window, the menu
//                       scene and its first present; bench/bare/bare_window.c,
//                       a bare SDL2 window that clears and presents once (the
//                       reference); bench/bare/bare_texture.c, the same window
//                       drawing one small texture once: the GL driver's fixed
//                       cost of a first textured draw, for comparison;
//   Window/Menu2s       brickling --frames 120: two seconds of the menu, its
//                       sound opened and its tune playing, for the peak
//                       memory once the run is under way;
//   Headless/Start      brickling --headless --frames 0: start-up alone;
//   Headless/BareCpp    bench/bare/bare_cpp.cpp, a C++ program without SDL
//                       that only starts and exits (the reference: the
//                       floor of a C++ start on this machine);
//   Headless/Walk       brickling --headless --playtest walk.play: the whole
//                       play-through, as times faster than real time;
//   Window/Walk         brickling --size 1280x720 --playtest walk.play, with
//                       --no-help and without (help on, as a child plays), and
//                       walk.play three times over in one process: in the
//                       window at its real rate, the runs side by side, their
//                       resident memory sampled from /proc while they play,
//                       keyed on their traces' scene loads; beside the bare
//                       window's peak in the same run.
// Xvfb is started once for the run on a free display; without Xvfb the two
// window benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/xvfb.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kLaunch = BRICKLING_LAUNCH;
const std::string kGame = BRICKLING_GAME;
const std::string kBare = BRICKLING_BARE_WINDOW;
const std::string kBareTexture = BRICKLING_BARE_TEXTURE;
const std::string kBareCpp = BRICKLING_BARE_CPP;
const std::string kFirstPresent = BRICKLING_FIRST_PRESENT_LIB;
const std::string kWalk = BRICKLING_ASSETS_SRC "/../tests/playtests/walk.play";

struct Ran {
  int status = -1;
  double ms = 0;
  double peakMiB = 0;
  double presentMs = -1;  // from the fork to the first present; -1 when none was noted
};

// A null-ended array of C strings over `v`, as posix_spawn takes argv and envp.
std::vector<char*> CStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Runs argv with `env` added, output to `out` (or /dev/null), and waits. The
// command is started by bench/launch.c, which times it and takes its peak
// memory: spawned from here, its peak would include this process's memory.
Ran Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& out = "/dev/null") {
  static const std::string report =
      (fs::temp_directory_path() / ("brickling-launch-" + std::to_string(getpid()))).string();
  static const std::string present = report + "-present";
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  envs.insert(envs.end(), env.begin(), env.end());
  envs.push_back("BRICKLING_FIRST_PRESENT=" + present);
  std::vector<std::string> args = {kLaunch, report};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<char*> a = CStrings(args), en = CStrings(envs);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  Ran r;
  pid_t pid;
  fs::remove(report);
  fs::remove(present);
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), en.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    std::ifstream in(report);
    long long kib = -1, ns = -1, start = -1, shown = -1;
    // No report: the launcher itself failed, whatever its status says.
    if (in >> kib >> ns >> start) {
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      r.ms = static_cast<double>(ns) / 1e6;
      r.peakMiB = static_cast<double>(kib) / 1024.0;
      if (std::ifstream p(present); p >> shown) r.presentMs = static_cast<double>(shown - start) / 1e6;
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  fs::remove(report);
  fs::remove(present);
  return r;
}

// A command started by bench/launch.c and left running: its trace is read and
// its game process's resident memory sampled while it plays.
struct Watched {
  std::string name;
  std::vector<std::string> argv;
  std::string report, trace;
  pid_t launcher = -1, game = -1;
  size_t traceAt = 0;
  std::string partial;
  // One stay in a scene, from its load in the trace to the next: resident
  // MiB at the first sample after the load, at the last before the next, and its highest.
  struct Visit {
    int scene;
    double arrival = -1, last = -1, peak = 0;
  };
  std::vector<Visit> visits;
  Ran ran;
  bool done = false;
};

double VmRssMiB(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

bool Start(Watched& w, const std::vector<std::string>& env) {
  const std::string base = (fs::temp_directory_path() / ("brickling-" + w.name + "-" + std::to_string(getpid()))).string();
  w.report = base + ".report";
  w.trace = base + ".trace";
  fs::remove(w.report);
  fs::remove(w.trace);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  envs.insert(envs.end(), env.begin(), env.end());
  std::vector<std::string> args = {kLaunch, w.report};
  args.insert(args.end(), w.argv.begin(), w.argv.end());
  args.insert(args.end(), {"--trace", w.trace});
  std::vector<char*> a = CStrings(args), en = CStrings(envs);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const bool ok = posix_spawn(&w.launcher, a[0], &fa, nullptr, a.data(), en.data()) == 0;
  posix_spawn_file_actions_destroy(&fa);
  return ok;
}

// Reads what the trace gained (a new visit for each scene load), then samples
// the game's memory into the visit it is in.
void Poll(Watched& w) {
  if (w.done) return;
  if (w.game < 0) {
    std::ifstream kids("/proc/" + std::to_string(w.launcher) + "/task/" + std::to_string(w.launcher) + "/children");
    if (!(kids >> w.game)) w.game = -1;
  }
  if (std::ifstream t(w.trace, std::ios::binary); t) {
    t.seekg(static_cast<std::streamoff>(w.traceAt));
    std::string more((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
    w.traceAt += more.size();
    w.partial += more;
    for (size_t nl; (nl = w.partial.find('\n')) != std::string::npos; w.partial.erase(0, nl + 1)) {
      const std::string line = w.partial.substr(0, nl);
      int index = -1;
      const auto at = line.find("\"index\":");
      if (line.find("\"event\":\"load\"") != std::string::npos && at != std::string::npos &&
          std::sscanf(line.c_str() + at + 8, "%d", &index) == 1)
        w.visits.push_back({index});
    }
  }
  if (w.game > 0 && !w.visits.empty()) {
    const double mib = VmRssMiB(w.game);
    if (mib >= 0) {
      Watched::Visit& v = w.visits.back();
      if (v.arrival < 0) v.arrival = mib;
      v.last = mib;
      v.peak = std::max(v.peak, mib);
    }
  }
  int st = 0;
  if (waitpid(w.launcher, &st, WNOHANG) != w.launcher) return;
  w.done = true;
  std::ifstream in(w.report);
  long long kib = -1, ns = -1, start = -1;
  if (in >> kib >> ns >> start) {
    w.ran.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    w.ran.ms = static_cast<double>(ns) / 1e6;
    w.ran.peakMiB = static_cast<double>(kib) / 1024.0;
  }
  fs::remove(w.report);
  fs::remove(w.trace);
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The runs' min and median time and their peak memory, as counters named
// after `prefix`.
void Report(benchmark::State& state, std::vector<Ran>& runs, const std::string& prefix = "") {
  double peak = 0;
  for (const Ran& r : runs) peak = std::max(peak, r.peakMiB);
  std::sort(runs.begin(), runs.end(), [](const Ran& a, const Ran& b) { return a.ms < b.ms; });
  if (runs.empty()) return;
  state.counters[prefix + "min_ms"] = runs.front().ms;
  state.counters[prefix + "median_ms"] = runs[runs.size() / 2].ms;
  state.counters[prefix + "peak_MiB"] = peak;
  std::vector<double> shown;
  for (const Ran& r : runs)
    if (r.presentMs >= 0) shown.push_back(r.presentMs);
  if (shown.size() != runs.size()) return;  // not a window, or a run without a noted present
  std::sort(shown.begin(), shown.end());
  state.counters[prefix + "present_min_ms"] = shown.front();
  state.counters[prefix + "present_median_ms"] = shown[shown.size() / 2];
}

void Timed(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<Ran> runs;
  for (auto _ : state) {
    Ran r = Run(argv, env);
    if (r.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(r.status) + ": " + argv[0]).c_str());
      return;
    }
    state.SetIterationTime(r.ms / 1000.0);
    runs.push_back(r);
  }
  Report(state, runs);
}

// No sound card on a test machine: both window programs get SDL's silent driver.
std::vector<std::string> WindowEnv() { return {"DISPLAY=" + bench::Screen().name, "SDL_AUDIODRIVER=dummy"}; }

// The bare window, the bare window drawing a texture, and the game's first
// frame, one after another in every iteration, each iteration starting with
// the next of them: the load of a shared machine, which changes from second
// to second, falls on the game and its references alike.
void BM_FirstFrame(benchmark::State& state) {
  if (!bench::Screen().ok()) return state.SkipWithError("no Xvfb");
  struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<Ran> runs;
  };
  std::vector<Program> programs = {{"bare_", {kBare}, {}},
                                   {"texture_", {kBareTexture}, {}},
                                   {"game_", {kGame, "--frames", "1"}, {}}};
  std::vector<std::string> env = WindowEnv();
  env.push_back("LD_PRELOAD=" + kFirstPresent);
  size_t turn = 0;
  for (auto _ : state) {
    double ms = 0;
    for (size_t k = 0; k < programs.size(); ++k) {
      Program& p = programs[(turn + k) % programs.size()];
      Ran r = Run(p.argv, env);
      if (r.status != 0) {
        state.SkipWithError(("exit status " + std::to_string(r.status) + ": " + p.argv[0]).c_str());
        return;
      }
      ms += r.ms;
      p.runs.push_back(r);
    }
    ++turn;
    state.SetIterationTime(ms / 1000.0);
  }
  // Round by round, before Report sorts the runs: the load of a shared machine
  // falls on both programs of a round alike.
  std::vector<double> ratios;
  for (size_t k = 0; k < programs[0].runs.size(); ++k) {
    const double bare = programs[0].runs[k].presentMs, game = programs[2].runs[k].presentMs;
    if (bare > 0 && game >= 0) ratios.push_back(game / bare);
  }
  if (!ratios.empty()) state.counters["present_ratio_median"] = Median(ratios);
  for (Program& p : programs) Report(state, p.runs, p.name);
}

void BM_Window_Menu2s(benchmark::State& state) {
  if (!bench::Screen().ok()) return state.SkipWithError("no Xvfb");
  Timed(state, {kGame, "--frames", "120"}, WindowEnv());
}

void BM_Headless_Start(benchmark::State& state) { Timed(state, {kGame, "--headless", "--frames", "0"}, {}); }

void BM_Headless_BareCpp(benchmark::State& state) { Timed(state, {kBareCpp}, {}); }

// What one `--stats` walk prints: the summary line's frame times and each
// scene's own line before it ("scene N: F frames, ns p50 A p95 B p99 C max D,
// first frame ns E[, loading frame ns G]"), its first and loading frames apart.
struct WalkStats {
  double gameSeconds = -1, p50us = -1, p99us = -1;
  struct Scene {
    double p50, p99, first, load;  // µs; load -1 for the scene the run began in
  };
  std::map<int, Scene> scenes;
};

bool StatsWalk(WalkStats& w) {
  const std::string out = (fs::temp_directory_path() / ("brickling-walk-" + std::to_string(getpid()))).string();
  Ran once = Run({kGame, "--headless", "--stats", "--playtest", kWalk}, {}, out);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(out);
  const std::string s = text.str();
  const auto at = s.rfind("frames ");
  if (once.status != 0 || at == std::string::npos) return false;
  w.gameSeconds = std::stod(s.substr(at + 7)) / 60.0;
  // The statistics line's frame times in whole nanoseconds, after the
  // millisecond fields.
  const auto nsAt = s.find(" frame ns ", at);
  auto stat = [&](const std::string& key) {
    const auto k = nsAt == std::string::npos ? nsAt : s.find(key, nsAt);
    return k == std::string::npos ? -1.0 : std::stod(s.substr(k + key.size())) / 1000.0;
  };
  w.p50us = stat(" p50 ");
  w.p99us = stat(" p99 ");
  std::istringstream lines(s);
  for (std::string line; std::getline(lines, line);) {
    int index = 0;
    long long frames = 0, p50 = 0, p95 = 0, p99 = 0, max = 0, first = 0, load = -1000;
    if (std::sscanf(line.c_str(),
                    "scene %d: %lld frames, ns p50 %lld p95 %lld p99 %lld max %lld, first frame ns %lld, loading frame ns %lld",
                    &index, &frames, &p50, &p95, &p99, &max, &first, &load) < 7)
      continue;
    w.scenes[index] = {p50 / 1000.0, p99 / 1000.0, first / 1000.0, load / 1000.0};
  }
  return true;
}

void BM_Headless_Walk(benchmark::State& state) {
  // The frame figures are medians over several `--stats` walks: a scene of a
  // few hundred frames has its p99 in its third or fourth slowest frame, which
  // one run on a busy machine moves at will.
  constexpr int kStatsWalks = 5;
  std::vector<WalkStats> walks(kStatsWalks);
  for (WalkStats& w : walks)
    if (!StatsWalk(w)) return state.SkipWithError("the walk did not pass");
  auto median = [&](auto field) {
    std::vector<double> v;
    for (const WalkStats& w : walks) v.push_back(field(w));
    return Median(v);
  };
  const double gameSeconds = walks.front().gameSeconds;
  const double p50us = median([](const WalkStats& w) { return w.p50us; });
  const double p99us = median([](const WalkStats& w) { return w.p99us; });
  // The busiest scene is the one whose frames cost most at the median; its
  // p99 is the goal's figure.
  double busiestP50 = -1, busiestP99 = -1, busiestIndex = -1, worstP99 = -1;
  std::map<int, WalkStats::Scene> scenes;
  for (const auto& [index, unused] : walks.front().scenes) {
    auto of = [&, index = index](double WalkStats::Scene::*f) {
      return median([&](const WalkStats& w) {
        auto it = w.scenes.find(index);
        return it == w.scenes.end() ? -1.0 : it->second.*f;
      });
    };
    const WalkStats::Scene m{of(&WalkStats::Scene::p50), of(&WalkStats::Scene::p99), of(&WalkStats::Scene::first),
                             of(&WalkStats::Scene::load)};
    scenes[index] = m;
    worstP99 = std::max(worstP99, m.p99);
    if (m.p50 > busiestP50) {
      busiestP50 = m.p50;
      busiestP99 = m.p99;
      busiestIndex = index;
    }
  }
  std::vector<Ran> runs;
  for (auto _ : state) {
    Ran r = Run({kGame, "--headless", "--playtest", kWalk});
    if (r.status != 0) return state.SkipWithError("the walk did not pass");
    state.SetIterationTime(r.ms / 1000.0);
    runs.push_back(r);
  }
  Report(state, runs);
  state.counters["game_s"] = gameSeconds;
  state.counters["frame_p50_us"] = p50us;
  state.counters["frame_p99_us"] = p99us;
  state.counters["busiest_scene"] = busiestIndex;
  state.counters["busiest_scene_p50_us"] = busiestP50;
  state.counters["busiest_scene_p99_us"] = busiestP99;
  state.counters["worst_scene_p99_us"] = worstP99;
  state.counters["stats_walks"] = kStatsWalks;
  for (const auto& [index, figures] : scenes) {
    std::string key = "scene_";
    key += std::to_string(index);
    state.counters[key + "_p99_us"] = figures.p99;
    state.counters[key + "_first_us"] = figures.first;
    if (figures.load >= 0) state.counters[key + "_load_us"] = figures.load;
  }
  state.counters["x_real_time_median"] = gameSeconds * 1000.0 / state.counters["median_ms"];
}

// walk.play `times` over, for one process: the walk ends as it begins (home
// to the menu, its wait, play, scene 1), so each repeat takes up after its
// first `until-scene 1`.
std::string Repeated(int times) {
  std::ifstream in(kWalk);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t resume = 0;
  while (resume < lines.size() && lines[resume].rfind("until-scene 1", 0) != 0) ++resume;
  const std::string file = (fs::temp_directory_path() / ("brickling-walk" + std::to_string(times) + "-" +
                                                          std::to_string(getpid()) + ".play")).string();
  std::ofstream out(file);
  for (int k = 0; k < times; ++k)
    for (size_t i = k == 0 ? 0 : resume + 1; i < lines.size(); ++i) out << lines[i] << '\n';
  return file;
}

void BM_Window_Walk(benchmark::State& state) {
  if (!bench::Screen().ok()) return state.SkipWithError("no Xvfb");
  const std::vector<std::string> env = WindowEnv();
  double bare = 0;
  for (int k = 0; k < 5; ++k) bare = std::max(bare, Run({kBare}, env).peakMiB);
  const std::string three = Repeated(3);
  const std::vector<std::string> window = {kGame, "--size", "1280x720", "--playtest"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = window;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  std::vector<Watched> runs(4);
  runs[0].name = "nohelp", runs[0].argv = with({kWalk, "--no-help"});
  runs[1].name = "help", runs[1].argv = with({kWalk});
  runs[2].name = "three_nohelp", runs[2].argv = with({three, "--no-help"});
  runs[3].name = "three", runs[3].argv = with({three});
  for (auto _ : state) {
    for (Watched& w : runs)
      if (!Start(w, env)) return state.SkipWithError(("cannot start " + w.name).c_str());
    // Every run plays in real time: a sample each 20 ms is a frame or so.
    while (!std::all_of(runs.begin(), runs.end(), [](const Watched& w) { return w.done; })) {
      for (Watched& w : runs) Poll(w);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double longest = 0;
    for (const Watched& w : runs) {
      if (w.ran.status != 0) {
        fs::remove(three);
        return state.SkipWithError((w.name + ": exit status " + std::to_string(w.ran.status)).c_str());
      }
      longest = std::max(longest, w.ran.ms);
    }
    state.SetIterationTime(longest / 1000.0);
  }
  fs::remove(three);
  state.counters["bare_peak_MiB"] = bare;
  for (const Watched& w : runs) {
    const std::string p = w.name + "_";
    state.counters[p + "s"] = w.ran.ms / 1000.0;
    state.counters[p + "peak_MiB"] = w.ran.peakMiB;
    state.counters[p + "above_bare_MiB"] = w.ran.peakMiB - bare;
    // After walk k: the settled memory of the menu the walk came home to
    // (its last sample before play took the child on).
    int menus = 0;
    std::map<int, bool> seen;
    for (const Watched::Visit& v : w.visits) {
      if (v.scene == 0 && menus++ > 0) state.counters[p + "after_walk_" + std::to_string(menus - 1) + "_MiB"] = v.last;
      if (seen[v.scene]) continue;  // each scene's first visit, in the first walk
      seen[v.scene] = true;
      state.counters[p + "scene_" + std::to_string(v.scene) + "_arrival_MiB"] = v.arrival;
      state.counters[p + "scene_" + std::to_string(v.scene) + "_peak_MiB"] = v.peak;
    }
  }
}

BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window_Menu2s)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// A start is a few milliseconds on a shared machine: enough runs for a steady median.
BENCHMARK(BM_Headless_Start)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Headless_BareCpp)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Headless_Walk)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Half an hour of real-time play (the three walks): once.
BENCHMARK(BM_Window_Walk)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
