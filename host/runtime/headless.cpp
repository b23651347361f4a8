#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/core/quote.h"
#include "host/host.h"
#include "host/media/model_audio.h"
#include "host/playtest/playtest.h"
#include "host/runtime/frame_stats.h"
#include "host/runtime/options.h"
#include "host/runtime/run_support.h"

namespace host {

void PrintStats(const FrameHistogram& frames) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Headless frames take microseconds: the whole nanoseconds follow the
  // millisecond fields, which scripts read as they stand.
  auto ns = [&](double p) { return std::llround(frames.Percentile(p) * 1e6); };
  std::fprintf(stderr, "frames %llu  frame ms p50 %.3f p95 %.3f p99 %.3f  peak memory %.1f MiB  frame ns p50 %lld p95 %lld p99 %lld\n",
               static_cast<unsigned long long>(frames.count()), frames.Percentile(0.5), frames.Percentile(0.95),
               frames.Percentile(0.99), ru.ru_maxrss / 1024.0, ns(0.5), ns(0.95), ns(0.99));
}

namespace {
int RunLoaded(Host& h, const RunOptions& o, const std::vector<PlaytestLine>& lines, ScreenshotFn shot);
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
  h.SetKeepLog(false);  // the log goes to its sink; the playtest keeps what its checks need
  ApplyPlaytestSettings(header, h);
  h.platform().SetRecording(header.recording);
  // Tests stay the same on every machine: only --lang changes the language here.
  const std::string lang = ChooseLanguage(o, {});
  ModelAudio audio;
  audio.LoadLengthsFor(o.mediaDir, lang);
  if (!lang.empty()) h.SetSetting("lang", lang);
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
      if (shot) pt.SetScreenshot([&, shot](const std::string& file) { return shot(h, file, o.mediaDir, o.fontFile); });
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
    std::fprintf(stderr, "brickling: %s\n", EscapeControls(e.what()).c_str());
    return 2;
  }
  printStats();
  return 0;
}

}  // namespace

}  // namespace host
