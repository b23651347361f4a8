// While a stage is played, a frame allocates nothing once the scene is warm,
// whatever the child does: the whole walk through every scene is played and
// each frame's allocations are counted. Let off are: a frame that writes to
// the outside (a game log line, an advert request: their records are new
// strings), the first frames of a scene, and any frame that changes the tree
// (makes an object, attaches a behaviour, re-parents): a task beginning, not
// play going on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <execinfo.h>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"
#include "host/host.h"
#include "host/trace/trace.h"
#include "host/playtest/playtest.h"
#include "tests/support/harness.h"

// Counting needs our own operator new, which would hide AddressSanitizer's
// new/delete checks from the whole binary; the sanitizer build skips it.
#if defined(__SANITIZE_ADDRESS__)
#define BRICKLING_COUNT_ALLOCS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRICKLING_COUNT_ALLOCS 0
#endif
#endif
#ifndef BRICKLING_COUNT_ALLOCS
#define BRICKLING_COUNT_ALLOCS 1
#endif

namespace {
bool g_counting = false;
long g_allocs = 0;
// BRICKLING_ALLOC_WHERE=1 prints where each counted allocation came from.
const bool g_where = std::getenv("BRICKLING_ALLOC_WHERE") != nullptr;
}  // namespace

#if BRICKLING_COUNT_ALLOCS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting) {
    ++g_allocs;
    if (g_where) {
      g_counting = false;
      void* frames[16];
      backtrace_symbols_fd(frames, backtrace(frames, 16), 2);
      std::fputs("----\n", stderr);
      g_counting = true;
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

const std::string kWalk = BRICKLING_ASSETS_SRC "/../tests/playtests/walk.play";
// A scene's first frames make its objects, start its behaviours and grow
// the buffers it needs; after these it is warm.
constexpr long kWarmFrames = 3;

struct FrameAllocs {
  int scene;
  uint64_t frame;
  long allocs;
};

TEST(SteadyFrames, NoFrameOfTheWalkAllocatesOnceItsSceneIsWarm) {
  if (!BRICKLING_COUNT_ALLOCS) GTEST_SKIP() << "not counted under AddressSanitizer";
  GameManager::ResetForTests();
  VoAdsManager::ResetForTests();
  host::HostConfig cfg;
  cfg.scenesDir = BRICKLING_ASSETS_SRC "/scenes";
  support::Harness run(cfg);
  std::ifstream in(kWalk);
  ASSERT_TRUE(in) << kWalk;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<host::PlaytestLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParsePlaytest(text.str(), lines, error)) << error;
  host::Playtest play(run.host(), kWalk, run.dt());
  ASSERT_EQ(play.Check(lines), "");
  run.logs.reserve(100000);  // the harness's own copy of the log is not the game's doing
  run.RecordTrace();

  std::vector<FrameAllocs> bad;
  bad.reserve(10000);
  int scene = -1;
  long sinceLoad = 0, warm = 0;
  size_t logs = 0;
  uint64_t changes = 0;
  size_t records = 0;
  // Counted from the start of each frame to its end: what the playtest does
  // between frames is the driver's work, not the game's.
  run.host().onFrameBegin = [&] {
    g_allocs = 0;
    g_counting = true;
  };
  play.SetFrameTimer([&](double) {
    g_counting = false;
    const long n = g_allocs;
    const bool logged = run.logs.size() != logs;
    logs = run.logs.size();
    const bool making = run.host().world().Changes() != changes;
    changes = run.host().world().Changes();
    const bool told = run.host().trace().records().size() != records;
    records = run.host().trace().records().size();
    if (run.host().sceneIndex() != scene) {
      scene = run.host().sceneIndex();
      sinceLoad = 0;
    }
    const bool steady = ++sinceLoad > kWarmFrames && !logged && !told && !making;
    if (steady) {
      ++warm;
      if (n > 0) bad.push_back({scene, run.host().frame(), n});
    }
    if (g_where) std::fputs(steady ? "#### steady\n" : "#### let off\n", stderr);
  });
  run.host().LoadNow(host::Playtest::InitialScene(lines, 0));
  const host::PlaytestResult result = play.Run(lines);
  g_counting = false;
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_GT(warm, 2000) << "the walk plays every scene for a while";
  std::printf("%ld steady frames counted\n", warm);
  for (const FrameAllocs& f : bad)
    ADD_FAILURE() << "build index " << f.scene << ", frame " << f.frame << ": " << f.allocs << " allocations";
}

}  // namespace
