// brickling_abuse: the whole game under abuse, in one process.
//
//   monkey  [--seconds S] [--seed N] [--fps F] [--scene I]
//           seeded random taps, presses, drags, holds and back presses on every
//           scene of the build table, S seconds of game time each
//   mutate  [--seconds S] [--seed N] [--scene I]
//           every named object of every scene removed in turn, then the scene
//           played with random input: the loader refuses it or it runs
//   soak    [--replays N]
//           the finale's replay N times; objects and heap come back each time
//   walks   [--replays N] PLAY
//           PLAY N times in one process as the headless runtime plays it with
//           --stats (the log to its sink, frame times kept); the resident
//           memory after each stays within 1 MiB of that after the first
//   safety  PLAY...
//           the playtests, watching adverts, URLs and network use
//
// Any crash or sanitizer finding ends the process; a frame that stalls, a
// broken check or a leak exits 1. Diagnostics are counted, never fatal.
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"
#include "host/host.h"
#include "host/playtest/playtest.h"
#include "host/runtime/frame_stats.h"
#include "host/scene/loader.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRICKLING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRICKLING_ASAN 1
#endif
#endif
#ifdef BRICKLING_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The game must open no connection of its own: any socket is counted and refused.
namespace {
std::atomic<int> g_sockets{0};
}
extern "C" int socket(int, int, int) {
  ++g_sockets;
  errno = EACCES;
  return -1;
}
extern "C" int connect(int, const struct sockaddr*, socklen_t) {
  ++g_sockets;
  errno = EACCES;
  return -1;
}

namespace {

using host::Host;
using host::Vec2;
using host::Vec3;

struct Args {
  std::string mode;
  double seconds = -1;
  uint64_t seed = 1;
  int fps = 60;
  int scene = -1;
  int replays = 50;
  std::vector<std::string> plays;
  std::string scenes = BRICKLING_ASSETS_SRC "/scenes";
};

size_t HeapBytes() {
#ifdef BRICKLING_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::unique_ptr<Host> MakeHost(const Args& a, uint64_t seed, uint64_t* diags) {
  host::HostConfig cfg;
  cfg.scenesDir = a.scenes;
  cfg.seed = seed;
  auto h = std::make_unique<Host>(cfg);
  h->SetLogSink([](const std::string&) {});
  h->SetDiagSink([diags](const std::string&) { ++*diags; });
  h->SetKeepLog(false);  // handlers that log every frame would grow it for ever
  return h;
}

// Ends the process if no frame completes for a long while: a hang is a failure
// as much as a crash is.
class Watchdog {
 public:
  explicit Watchdog(double seconds) : limit_(seconds), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void Tick() { ++ticks_; }

 private:
  void Watch() {
    uint64_t seen = ticks_;
    auto last = std::chrono::steady_clock::now();
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (ticks_ != seen) {
        seen = ticks_;
        last = std::chrono::steady_clock::now();
      } else if (std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count() > limit_) {
        std::fprintf(stderr, "brickling_abuse: no frame for %.0f s: the game stopped advancing\n", limit_);
        std::_Exit(1);
      }
    }
  }
  double limit_;
  std::atomic<bool> done_{false};
  std::atomic<uint64_t> ticks_{0};
  std::thread thread_;
};

// Seeded random input: taps, presses held for a while, drags and back presses,
// half of them aimed at objects that take the pointer.
class Monkey {
 public:
  Monkey(uint64_t seed, float dt) : rng_(seed), dt_(dt) {}

  // One frame of input; then the caller runs the frame.
  void Act(Host& h) {
    if (wait_ > 0) {
      --wait_;
      return;
    }
    auto& p = h.pointer();
    switch (phase_) {
      case Phase::Idle: Start(h); break;
      case Phase::Holding:
        if (--left_ <= 0) {
          p.Release();
          Rest();
        }
        break;
      case Phase::Dragging: {
        const float t = 1.0f - static_cast<float>(--left_) / static_cast<float>(steps_);
        p.MoveTo({from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t});
        if (left_ <= 0) {
          p.Release();
          Rest();
        }
        break;
      }
    }
  }
  uint64_t actions() const { return actions_; }

 private:
  enum class Phase { Idle, Holding, Dragging };

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  void Rest() {
    phase_ = Phase::Idle;
    wait_ = Pick(0, 12);
  }
  Vec2 Anywhere(Host& h) {
    Vec2 s = h.platform().ScreenSize();
    return {std::uniform_real_distribution<float>(0, s.x)(rng_), std::uniform_real_distribution<float>(0, s.y)(rng_)};
  }
  // The screen point of an active object that takes the pointer, or anywhere.
  Vec2 Somewhere(Host& h) {
    targets_.clear();
    h.world().Each([&](host::Object& o) {
      if ((o.collider || o.button) && o.activeInHierarchy()) targets_.push_back(h.world().WorldPosition(o));
    });
    if (targets_.empty() || Pick(0, 1) == 0) return Anywhere(h);
    Vec3 w = targets_[static_cast<size_t>(Pick(0, static_cast<int>(targets_.size()) - 1))];
    Vec3 s = h.WorldToScreen(w);
    return {s.x, s.y};
  }
  void Start(Host& h) {
    ++actions_;
    auto& p = h.pointer();
    const int roll = Pick(0, 99);
    if (roll < 5) {
      p.Back();
      Rest();
      return;
    }
    from_ = Somewhere(h);
    p.Press(from_);
    if (roll < 45) {  // a tap: down for a frame or two
      phase_ = Phase::Holding;
      left_ = Pick(1, 2);
    } else if (roll < 60) {  // a hold
      phase_ = Phase::Holding;
      left_ = static_cast<int>(Pick(10, 120) * (1 / 60.0f) / dt_) + 1;
    } else {  // a drag, to an object or anywhere
      phase_ = Phase::Dragging;
      to_ = Somewhere(h);
      steps_ = left_ = Pick(3, 60);
    }
  }

  std::mt19937_64 rng_;
  float dt_;
  Phase phase_ = Phase::Idle;
  int wait_ = 0, left_ = 0, steps_ = 1;
  Vec2 from_{}, to_{};
  std::vector<Vec3> targets_;
  uint64_t actions_ = 0;
};

struct Played {
  long frames = 0;
  uint64_t actions = 0, diags = 0, quits = 0;
  double worstFrame = 0;  // wall seconds
};

// Random input on the scene now loaded for `seconds` of game time; a quit
// starts the same scene again in a fresh host.
bool Play(std::unique_ptr<Host>& h, const Args& a, int index, double seconds, uint64_t seed, Played& out,
          Watchdog& dog, const std::string& file = "") {
  const float dt = 1.0f / static_cast<float>(a.fps);
  Monkey monkey(seed, dt);
  const long frames = std::lround(seconds / dt);
  for (long k = 0; k < frames; ++k) {
    if (h->quitRequested()) {
      ++out.quits;
      h.reset();  // one host at a time
      h = MakeHost(a, seed + static_cast<uint64_t>(k), &out.diags);
      try {
        if (file.empty()) h->LoadNow(index);
        else h->LoadFileNow(file, index);
      } catch (const host::SceneError& e) {
        std::fprintf(stderr, "brickling_abuse: %s\n", e.what());
        return false;
      }
    }
    try {
      monkey.Act(*h);
    } catch (const host::HostError&) {
      // A scene without a camera has no screen to aim at; the frame still runs.
    }
    const auto t0 = std::chrono::steady_clock::now();
    h->Frame(dt);
    out.worstFrame = std::max(out.worstFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    dog.Tick();
    ++out.frames;
  }
  out.actions += monkey.actions();
  return true;
}

// A frame slower than this, even under the sanitizers, is a stall.
constexpr double kStall = 2.0;

int Monkey_(const Args& a) {
  const double seconds = a.seconds < 0 ? 5 : a.seconds;
  Watchdog dog(30);
  uint64_t diags = 0;
  auto h = MakeHost(a, a.seed, &diags);
  const int count = h->sceneCount();
  int failures = 0;
  double total = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (a.scene >= 0 && i != a.scene) continue;
    GameManager::ResetForTests();
    Played p;
    h.reset();
    h = MakeHost(a, a.seed + static_cast<uint64_t>(i), &p.diags);
    h->LoadNow(i);
    if (!Play(h, a, i, seconds, a.seed * 1000 + static_cast<uint64_t>(i), p, dog)) return 1;
    total += seconds;
    std::printf("monkey: scene %2d %-16s %6.0f s game time, %7ld frames, %6llu actions, %5llu distinct diagnostics, %3llu quits, "
                "ended in scene %2d, slowest frame %.1f ms\n",
                i, std::filesystem::path(h->scenePath(i)).filename().c_str(), seconds, p.frames,
                static_cast<unsigned long long>(p.actions), static_cast<unsigned long long>(p.diags),
                static_cast<unsigned long long>(p.quits), h->sceneIndex(),
                p.worstFrame * 1000);
    if (p.worstFrame > kStall) {
      std::fprintf(stderr, "monkey: scene %d: a frame took %.1f s\n", i, p.worstFrame);
      ++failures;
    }
  }
  std::printf("monkey: %.1f minutes of game time in %.1f s of wall time, seed %llu\n", total / 60,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              static_cast<unsigned long long>(a.seed));
  return failures ? 1 : 0;
}

// Every object with a name, as JSON pointers into the scene document.
void Named(const nlohmann::json& objs, const std::string& path, std::vector<std::string>& out) {
  if (!objs.is_array()) return;
  for (size_t i = 0; i < objs.size(); ++i) {
    const std::string p = path + "/" + std::to_string(i);
    if (objs[i].is_object() && objs[i].contains("name")) out.push_back(p);
    if (objs[i].is_object() && objs[i].contains("children")) Named(objs[i]["children"], p + "/children", out);
  }
}

int Mutate(const Args& a) {
  const double seconds = a.seconds < 0 ? 1.5 : a.seconds;
  Watchdog dog(30);
  uint64_t diags = 0;
  auto table = MakeHost(a, a.seed, &diags);
  const auto scratch = std::filesystem::temp_directory_path() / ("brickling_mutate_" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  long ran = 0, refused = 0;
  int failures = 0;
  const int count = table->sceneCount();
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back(table->scenePath(i));
  table.reset();
  for (int i = 0; i < count; ++i) {
    if (a.scene >= 0 && i != a.scene) continue;
    const std::string path = paths[static_cast<size_t>(i)];
    const nlohmann::json doc = host::ReadJsonFile(path, "scene file");
    std::vector<std::string> named;
    Named(doc["objects"], "/objects", named);
    Played p;
    long sceneRefused = 0;
    for (size_t k = 0; k < named.size(); ++k) {
      nlohmann::json mutant = doc;
      const nlohmann::json::json_pointer ptr(named[k]);
      mutant[ptr.parent_pointer()].erase(static_cast<size_t>(std::stoul(ptr.back())));
      const std::string file = (scratch / std::filesystem::path(path).filename()).string();
      std::ofstream(file) << mutant.dump();
      GameManager::ResetForTests();
      auto h = MakeHost(a, a.seed + k, &p.diags);
      try {
        h->LoadFileNow(file, i);
      } catch (const host::SceneError& e) {
        // A reference the scene itself makes: one error naming file and place.
        const std::string msg = e.what();
        if (msg.rfind(file + ": /", 0) != 0 || msg.find('\n') != std::string::npos) {
          std::fprintf(stderr, "mutate: unclear load error: %s\n", msg.c_str());
          ++failures;
        }
        ++sceneRefused;
        continue;
      }
      if (!Play(h, a, i, seconds, a.seed * 7919 + k, p, dog, file)) return 1;
      ++ran;
    }
    refused += sceneRefused;
    std::printf("mutate: scene %2d %-16s %3zu objects removed in turn: %3ld played, %3ld refused by the loader, %5llu "
                "distinct diagnostics, slowest frame %.1f ms\n",
                i, std::filesystem::path(path).filename().c_str(), named.size(), static_cast<long>(named.size()) - sceneRefused,
                sceneRefused, static_cast<unsigned long long>(p.diags), p.worstFrame * 1000);
    if (p.worstFrame > kStall) ++failures;
  }
  std::filesystem::remove_all(scratch);
  std::printf("mutate: %ld mutants played, %ld refused with a clear error\n", ran, refused);
  return failures ? 1 : 0;
}

bool ReadPlay(const std::string& file, std::vector<host::PlaytestLine>& lines) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  if (!in || !host::ParsePlaytest(ss.str(), lines, err)) {
    std::fprintf(stderr, "%s: cannot read the playtest %s\n", file.c_str(), err.c_str());
    return false;
  }
  return true;
}

// One replay, as a child makes it: the finale's buttons, replay, the loading
// screen, stage 1 played to its end and "next".
const char* kReplay = R"(start 13
wait 8
tap replay
until-scene 1 0.5
until-scene 2 6
wait 1.2
tap FireButton
wait 4
tap FireButton
wait 4
tap FireButton
until-visible next 12
tap next
until-scene 3 0.5
)";

int Soak(const Args& a) {
  uint64_t diags = 0;
  auto h = MakeHost(a, a.seed, &diags);
  std::vector<host::PlaytestLine> lines;
  std::string err;
  if (!host::ParsePlaytest(kReplay, lines, err)) return std::fprintf(stderr, "soak: %s\n", err.c_str()), 1;
  const float dt = 1.0f / static_cast<float>(a.fps);
  h->LoadNow(13);
  size_t baseObjects = 0, baseBytes = 0;
  long worstGrowth = 0;
  for (int r = 1; r <= a.replays; ++r) {
    host::Playtest pt(*h, "soak", dt);
    host::PlaytestResult res = pt.Run(lines);
    if (!res.passed) return std::fprintf(stderr, "soak: replay %d: %s\n", r, res.message.c_str()), 1;
    const size_t objects = h->world().Count(), bytes = HeapBytes();
    // The first replay warms every cache and pool; the rest must not grow.
    if (r == 1) {
      baseObjects = objects;
      baseBytes = bytes;
      continue;
    }
    const long growth = static_cast<long>(bytes) - static_cast<long>(baseBytes);
    worstGrowth = std::max(worstGrowth, growth);
    if (objects != baseObjects) {
      std::fprintf(stderr, "soak: replay %d: %zu live objects, %zu after the first\n", r, objects, baseObjects);
      return 1;
    }
  }
  std::printf("soak: %d replays, %zu live objects after each, heap %zu bytes after the first, largest growth since "
              "%ld bytes, %llu diagnostics\n",
              a.replays, baseObjects, baseBytes, worstGrowth, static_cast<unsigned long long>(diags));
  // Growth bounded by a few pages, not by the number of replays.
  if (worstGrowth > 16 * 1024) {
    std::fprintf(stderr, "soak: the heap grew by %ld bytes over the replays\n", worstGrowth);
    return 1;
  }
  return diags ? 1 : 0;
}

// Resident bytes (the sanitizer's heap count under ASan, whose quarantine
// and shadow memory make the resident size say little).
long ResidentBytes() {
#ifdef BRICKLING_ASAN
  return static_cast<long>(HeapBytes());
#else
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
#endif
}

int Walks(const Args& a) {
  if (a.plays.size() != 1) return std::fprintf(stderr, "walks: one playtest\n"), 2;
  std::vector<host::PlaytestLine> lines;
  if (!ReadPlay(a.plays[0], lines)) return 1;
  uint64_t diags = 0;
  auto h = MakeHost(a, a.seed, &diags);
  const float dt = 1.0f / static_cast<float>(a.fps);
  host::SceneFrames stats(*h);
  h->LoadNow(host::Playtest::InitialScene(lines, 0));
  long base = 0, worst = 0;
  for (int r = 1; r <= a.replays; ++r) {
    host::Playtest pt(*h, a.plays[0], dt);
    pt.SetFrameTimer([&](double ms) { stats.Add(ms); });
    const host::PlaytestResult res = pt.Run(lines);
    if (!res.passed) return std::fprintf(stderr, "walks: walk %d: %s\n", r, res.message.c_str()), 1;
    const long now = ResidentBytes();
    if (r == 1) base = now;
    worst = std::max(worst, now - base);
  }
  std::printf("walks: %d walks of %s, %llu frames timed; resident %.1f MiB after the first, largest growth since "
              "%.0f KiB; %llu diagnostics\n",
              a.replays, a.plays[0].c_str(), static_cast<unsigned long long>(stats.all().count()),
              static_cast<double>(base) / (1 << 20), static_cast<double>(worst) / 1024,
              static_cast<unsigned long long>(diags));
  if (worst > (1 << 20)) {
    std::fprintf(stderr, "walks: resident memory grew by %ld KiB over the walks\n", worst / 1024);
    return 1;
  }
  return diags ? 1 : 0;
}

int Safety(const Args& a) {
  int failures = 0;
  auto fail = [&](const std::string& file, const std::string& what) {
    std::fprintf(stderr, "safety: %s: %s\n", file.c_str(), what.c_str());
    ++failures;
  };
  for (const std::string& file : a.plays) {
    std::vector<host::PlaytestLine> lines;
    if (!ReadPlay(file, lines)) return 1;
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    uint64_t diags = 0;
    auto h = MakeHost(a, a.seed, &diags);
    h->SetKeepLog(true);
    h->trace().SetRecord(true);
    host::Playtest pt(*h, file, 1.0f / static_cast<float>(a.fps));
    h->LoadNow(host::Playtest::InitialScene(lines, 0));
    const host::PlaytestResult r = pt.Run(lines);
    if (!r.passed) fail(file, r.message);
    size_t requests = 0, urls = 0;
    for (const auto& j : h->trace().records()) {
      const std::string event = j.value("event", "");
      const std::string op = j.value("op", "");
      if (event == "ad" && op.size() > 5 && op.compare(op.size() - 5, 5, ".load") == 0) {
        ++requests;
        if (!j.value("childDirected", false)) fail(file, "an advert request not child-directed: " + j.dump());
      }
      if (event == "ad" && j.contains("childDirected") && !j.value("childDirected", false))
        fail(file, "an advert record not child-directed: " + j.dump());
      if (event == "url") {
        ++urls;
        const std::string url = j.value("url", "");
        if (url.rfind("market://details?id=", 0) != 0 && url.rfind("market://search?q=pub:", 0) != 0)
          fail(file, "a URL that is not a store link: " + url);
      }
    }
    if (requests == 0) fail(file, "no advert request seen: the check saw nothing");
    std::printf("safety: %s: %zu advert requests, all child-directed; %zu URLs, all store links; %d sockets\n",
                file.c_str(), requests, urls, g_sockets.load());
  }
  if (g_sockets > 0) fail("the game", std::to_string(g_sockets.load()) + " socket or connect call(s)");
  return failures ? 1 : 0;
}

bool Parse(int argc, char** argv, Args& a) {
  if (argc < 2) return false;
  a.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (s == "--seconds" && (v = next())) a.seconds = std::atof(v);
    else if (s == "--seed" && (v = next())) a.seed = std::strtoull(v, nullptr, 10);
    else if (s == "--fps" && (v = next())) a.fps = std::max(1, std::atoi(v));
    else if (s == "--scene" && (v = next())) a.scene = std::atoi(v);
    else if (s == "--replays" && (v = next())) a.replays = std::max(2, std::atoi(v));
    else if (s == "--scenes" && (v = next())) a.scenes = v;
    else if (!s.empty() && s[0] != '-') a.plays.push_back(s);
    else return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: brickling_abuse monkey|mutate [--seconds S] [--seed N] [--fps F] [--scene I]\n"
                 "       brickling_abuse soak [--replays N]\n"
                 "       brickling_abuse walks [--replays N] PLAY\n"
                 "       brickling_abuse safety PLAY...\n");
    return 2;
  }
  try {
    if (a.mode == "monkey") return Monkey_(a);
    if (a.mode == "mutate") return Mutate(a);
    if (a.mode == "soak") return Soak(a);
    if (a.mode == "walks") return Walks(a);
    if (a.mode == "safety") return Safety(a);
  } catch (const host::SceneError& e) {
    std::fprintf(stderr, "brickling_abuse: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "brickling_abuse: unknown mode %s\n", a.mode.c_str());
  return 2;
}
