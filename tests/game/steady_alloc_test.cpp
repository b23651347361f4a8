// While a stage is played, a frame allocates nothing once the scene is warm,
// whatever the child does: the whole walk through every scene is played and
// each frame's allocations are counted. Let off are: a frame that writes to
// the outside (a game log line, an advert request: their records are new
// strings), the first frames of a scene, and any frame that changes the tree
// (makes an object, attaches a behaviour, re-parents, or removes objects,
// whose parts are freed): a task beginning or ending, not play going on.
// Preloaded with tests/support/malloc_count.c, every library's malloc and
// free is counted too, not only operator new.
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
#include "tests/support/alloc_counter.h"
#include "tests/support/harness.h"
#include "tests/support/malloc_count.h"

namespace {
bool& g_counting = alloc_counter::counting;
long& g_allocs = alloc_counter::count;
const bool g_where = alloc_counter::where;
}  // namespace

namespace {

const std::string kWalk = BRICKLING_ASSETS_SRC "/../tests/playtests/walk.play";
// A scene's first frames make its objects, start its behaviours and grow
// the buffers it needs; after these it is warm.
constexpr long kWarmFrames = 3;

struct FrameAllocs {
  int scene;
  uint64_t frame;
  long allocs;
  long mallocs;  // malloc/free in any library, when the counter is preloaded
};

TEST(SteadyFrames, NoFrameOfTheWalkAllocatesOnceItsSceneIsWarm) {
  if (!BRICKLING_COUNT_ALLOCS) GTEST_SKIP() << "not counted under AddressSanitizer";
  if (std::getenv("BRICKLING_EXPECT_MALLOC_COUNT")) {
    ASSERT_TRUE(malloc_count::Available()) << "the malloc counter is not preloaded";
  }
  GameManager::ResetForTests();
  VoAdsManager::ResetForTests();
  host::HostConfig cfg;
  cfg.scenesDir = BRICKLING_ASSETS_SRC "/scenes";
  support::Harness run(cfg);
  const std::vector<host::PlaytestLine> lines = support::ReadPlaytest(kWalk);
  ASSERT_FALSE(lines.empty());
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
  size_t live = 0;
  size_t records = 0;
  // Counted from the start of each frame to its end: what the playtest does
  // between frames is the driver's work, not the game's.
  long mallocs = 0;
  run.host().onFrameBegin = [&] {
    g_allocs = 0;
    g_counting = true;
    mallocs = malloc_count::Calls();
    malloc_count::Set(true);
  };
  play.SetFrameTimer([&](double) {
    g_counting = false;
    malloc_count::Set(false);
    const long n = g_allocs, m = malloc_count::Calls() - mallocs;
    const bool logged = run.logs.size() != logs;
    logs = run.logs.size();
    const bool making = run.host().world().Changes() != changes || run.host().world().Count() < live;
    changes = run.host().world().Changes();
    live = run.host().world().Count();
    const bool told = run.host().trace().records().size() != records;
    records = run.host().trace().records().size();
    if (run.host().sceneIndex() != scene) {
      scene = run.host().sceneIndex();
      sinceLoad = 0;
    }
    const bool steady = ++sinceLoad > kWarmFrames && !logged && !told && !making;
    if (steady) {
      ++warm;
      if (n > 0 || m > 0) bad.push_back({scene, run.host().frame(), n, m});
    }
    if (g_where) std::fputs(steady ? "#### steady\n" : "#### let off\n", stderr);
  });
  run.host().LoadNow(host::Playtest::InitialScene(lines, 0));
  const host::PlaytestResult result = play.Run(lines);
  g_counting = false;
  malloc_count::Set(false);
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_GT(warm, 2000) << "the walk plays every scene for a while";
  std::printf("%ld steady frames counted\n", warm);
  for (const FrameAllocs& f : bad)
    ADD_FAILURE() << "build index " << f.scene << ", frame " << f.frame << ": " << f.allocs << " allocations, "
                  << f.mallocs << " mallocs";
}

}  // namespace
