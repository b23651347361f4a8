// One walk through all fourteen scenes as walk.play plays them, from the menu's
// play to the finale's home: the banner is shown and hidden where the stages
// say, and every advert request is child-directed. The walk itself lives in
// the playtest, so it follows the stages as they land; this test reads what
// happened from the trace.
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "host/playtest/playtest.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

const std::string kWalk = BRICKLING_ASSETS_SRC "/../tests/playtests/walk.play";

// The banner's state at a frame, from the trace's show and hide records.
bool BannerAt(Game& run, long frame) {
  bool shown = false;
  for (const auto& r : run.Records("ad")) {
    if (r["frame"].get<long>() > frame) break;
    const std::string op = r["op"];
    if (op == "banner.show") shown = true;
    if (op == "banner.hide") shown = false;
  }
  return shown;
}

TEST(FrameWalk, BannerOverOneWalkOfAllFourteenScenes) {
  Game run;
  ASSERT_EQ(run.h().sceneCount(), 14);
  const std::vector<host::PlaytestLine> lines = support::ReadPlaytest(kWalk);
  ASSERT_FALSE(lines.empty());
  host::Playtest play(run.h(), kWalk, run.dt());
  ASSERT_EQ(play.Check(lines), "");
  run.h().LoadNow(host::Playtest::InitialScene(lines, 0));
  const host::PlaytestResult result = play.Run(lines);
  ASSERT_TRUE(result.passed) << result.message;

  // Every scene once, in build-index order, then home and play once more.
  std::vector<long> loadedAt;
  std::vector<int> order;
  for (const auto& r : run.Records("load")) {
    order.push_back(r["index"]);
    loadedAt.push_back(r["frame"]);
  }
  std::vector<int> want;
  for (int i = 0; i < 14; ++i) want.push_back(i);
  want.push_back(0);  // home
  want.push_back(1);  // and play again
  ASSERT_EQ(order, want);

  // Banner state by build index, 0.2 s into each stage and in its last frame.
  const bool shown[] = {true, true, false, true, true, true, true, false, false, false, false, false, false, false};
  const long early = std::lround(0.2 / run.dt());
  for (int index = 2; index <= 13; ++index) {
    EXPECT_EQ(BannerAt(run, loadedAt[index] + early), shown[index]) << "build index " << index;
    EXPECT_EQ(BannerAt(run, loadedAt[index + 1] - 1), shown[index]) << "build index " << index << " at its end";
  }
  // Back at the menu: hidden until the intro's first step shows it again.
  const long home = loadedAt[14];
  EXPECT_FALSE(BannerAt(run, home + std::lround(0.4 / run.dt())));
  EXPECT_TRUE(BannerAt(run, home + std::lround(0.6 / run.dt())));

  size_t loads = 0;
  for (const auto& r : run.Records("ad")) {
    std::string op = r["op"];
    if (op == "banner.load" || op == "interstitial.load") {
      ++loads;
      EXPECT_TRUE(r.value("childDirected", false)) << r.dump();
    }
  }
  EXPECT_GE(loads, 3u) << "the banner, the first interstitial and the finale's fresh one";
  EXPECT_EQ(run.Count("banner.create"), 1u);
  // Interstitials: the first shown by the loading screen, a fresh one from
  // stage 1, the painting stage's video falling back to it (no video service
  // here), the finale showing it and loading another.
  EXPECT_EQ(run.Count("interstitial.create"), 3u);
  EXPECT_EQ(run.Count("interstitial.show"), 3u);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// Each scene asks for the pictures of the one it leads to before it ends (the
// menu once its buttons are on, a stage once it is done), so that the next
// scene's first frame in the window does not wait for them to decode.
TEST(FrameWalk, EachSceneAsksForTheNextOnesPicturesBeforeItEnds) {
  Game run;
  const std::vector<host::PlaytestLine> lines = support::ReadPlaytest(kWalk);
  host::Playtest play(run.h(), kWalk, run.dt());
  std::map<int, int> asked;  // build index -> the one it asked for last
  run.h().onFrameBegin = [&] {
    if (const int next = run.h().TakePreload(); next >= 0) asked[run.h().sceneIndex()] = next;
  };
  run.h().LoadNow(host::Playtest::InitialScene(lines, 0));
  const host::PlaytestResult result = play.Run(lines);
  run.h().onFrameBegin = nullptr;
  ASSERT_TRUE(result.passed) << result.message;
  std::map<int, int> want;
  for (int index = 0; index < 13; ++index) want[index] = index + 1;  // the finale leads back by a choice
  EXPECT_EQ(asked, want);
}

}  // namespace
