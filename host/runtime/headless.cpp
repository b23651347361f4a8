#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "host/core/quote.h"
#include "host/host.h"
#include "host/media/model_audio.h"
#include "host/playtest/playtest.h"
#include "host/runtime/options.h"
#include "host/runtime/run_support.h"

namespace host {

void PrintStats(const std::vector<double>& frameMs) {
  std::vector<double> v = frameMs;
  std::sort(v.begin(), v.end());
  auto pct = [&](double p) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))]; };
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Headless frames take microseconds: the whole nanoseconds follow the
  // millisecond fields, which scripts read as they stand.
  auto ns = [&](double p) { return static_cast<long long>(std::llround(pct(p) * 1e6)); };
  std::fprintf(stderr, "frames %zu  frame ms p50 %.3f p95 %.3f p99 %.3f  peak memory %.1f MiB  frame ns p50 %lld p95 %lld p99 %lld\n",
               v.size(), pct(0.5), pct(0.95), pct(0.99), ru.ru_maxrss / 1024.0, ns(0.5), ns(0.95), ns(0.99));
}

namespace {
int RunLoaded(Host& h, const RunOptions& o, const std::vector<PlaytestLine>& lines, ScreenshotFn shot);

// --stats per scene: each scene's frames (by the scene running when the frame
// ends) and, apart, its arrival: the frame that read and built it and the
// first frame after, where its behaviours start.
class SceneFrames {
 public:
  explicit SceneFrames(const Host& h) : h_(h), scene_(h.sceneIndex()) {}
  void Add(double ms) {
    const int now = h_.sceneIndex();
    Scene& s = scenes_[now];
    if (now != scene_) {
      s.loadMs = std::max(s.loadMs, ms);
      ++s.loads;
      first_ = true;
    } else if (first_) {
      s.firstMs = std::max(s.firstMs, ms);
      first_ = false;
    } else {
      s.ms.push_back(ms);
    }
    scene_ = now;
    all_.push_back(ms);
  }
  const std::vector<double>& all() const { return all_; }
  // One line a scene, in build-index order; the summary line follows them.
  void Print() const {
    for (const auto& [index, s] : scenes_) {
      std::vector<double> v = s.ms;
      std::sort(v.begin(), v.end());
      auto ns = [&](double p) {
        return v.empty() ? 0LL : std::llround(v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))] * 1e6);
      };
      std::fprintf(stderr, "scene %d: %zu frames, ns p50 %lld p95 %lld p99 %lld max %lld", index, v.size(), ns(0.5),
                   ns(0.95), ns(0.99), v.empty() ? 0LL : std::llround(v.back() * 1e6));
      std::fprintf(stderr, ", first frame ns %lld", std::llround(s.firstMs * 1e6));
      if (s.loads > 0) std::fprintf(stderr, ", loading frame ns %lld", std::llround(s.loadMs * 1e6));
      std::fprintf(stderr, "\n");
    }
  }

 private:
  struct Scene {
    std::vector<double> ms;
    double loadMs = 0, firstMs = 0;  // the slowest of its loading and first frames
    int loads = 0;
  };
  const Host& h_;
  int scene_;
  bool first_ = true;  // the next frame is the first of its scene
  std::map<int, Scene> scenes_;
  std::vector<double> all_;
};
}  // namespace

int RunHeadless(const RunOptions& given, ScreenshotFn shot) {
  RunOptions o = given;
  std::vector<PlaytestLine> lines;
  if (!o.playtest.empty()) {
    if (const int rc = ReadPlaytestFile(o.playtest, lines); rc >= 0) return rc;
  } else if (o.frames < 0) {
    std::fprintf(stderr, "brickling: --headless needs --playtest FILE or --frames N\n");
    return 2;
  }
  // A recording replays with the seed, screen and settings it was made with.
  const PlaytestHeader header = ReadPlaytestHeader(lines);
  ApplyPlaytestHeader(header, o);

  std::unique_ptr<Host> hp = MakeHost(o);
  if (!hp) return 2;
  Host& h = *hp;
  ApplyPlaytestSettings(header, h);
  ModelAudio audio;
  audio.LoadLengths(o.mediaDir + "/sounds/lengths.txt");
  // Tests stay the same on every machine: only --lang changes the language here.
  const std::string lang = ChooseLanguage(o, {});
  if (!lang.empty()) {
    audio.LoadLengths(o.mediaDir + "/sounds/lang/" + lang + "/lengths.txt");
    h.SetSetting("lang", lang);
  }
  h.SetAudio(&audio);
  RunSinks sinks;
  if (!sinks.Open(h, o)) return 2;

  const int rc = RunLoaded(h, o, lines, shot);
  PrintRepeatedDiagnostics(h);
  // A lost log or trace fails the run, whatever the game did.
  if (std::string lost = sinks.Failure(h); !lost.empty()) {
    std::fprintf(stderr, "%s\n", lost.c_str());
    return 2;
  }
  return rc;
}

namespace {

int RunLoaded(Host& h, const RunOptions& o, const std::vector<PlaytestLine>& lines, ScreenshotFn shot) {
  std::unique_ptr<SceneFrames> stats;
  auto printStats = [&] {
    if (!stats) return;
    stats->Print();
    PrintStats(stats->all());
  };
  const float dt = 1.0f / static_cast<float>(o.fps);
  try {
    if (!o.playtest.empty()) {
      Playtest pt(h, o.playtest, dt);
      // A malformed script (a bad `start` among others) fails before any scene loads.
      if (std::string bad = pt.Check(lines); !bad.empty()) {
        std::fprintf(stderr, "%s\n", EscapeControls(bad).c_str());
        return 1;
      }
      h.LoadNow(Playtest::InitialScene(lines, o.start));
      if (shot) pt.SetScreenshot([&, shot](const std::string& file) { return shot(h, file, o); });
      if (o.stats) {
        stats = std::make_unique<SceneFrames>(h);
        pt.SetFrameTimer([&](double ms) { stats->Add(ms); });
      }
      PlaytestResult r = pt.Run(lines);
      printStats();
      return PlaytestExit(r, h, o);
    }
    h.LoadNow(o.start);
    if (o.stats) stats = std::make_unique<SceneFrames>(h);
    for (long k = 0; k < o.frames && !h.quitRequested(); ++k) {
      if (!stats) {  // frame times are kept only to be reported
        h.Frame(dt);
        continue;
      }
      auto t0 = std::chrono::steady_clock::now();
      h.Frame(dt);
      stats->Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", e.what());
    return 2;
  }
  printStats();
  return 0;
}

}  // namespace

}  // namespace host
