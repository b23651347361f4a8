// The loading screen: a fixed step per frame, the interstitial and the first
// stage in the frame the bar reads full.
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;
using frame_test::TableOf;

class FrameLoading : public ::testing::TestWithParam<float> {};

TEST_P(FrameLoading, BarIsFullOnThe167thFrameWhateverTheFrameTime) {
  // Index 2 is another stage here, so the test is about the bar, not stage 1.
  Game run(TableOf({"mainmenu.json", "loading.json", "scene4.json"}), GetParam());
  run.h().LoadNow(0);
  run.Frames(1);  // the ads manager starts and loads the first interstitial
  run.h().LoadNow(1);
  const uint64_t first = run.h().frame();

  run.Frames(166);
  ASSERT_EQ(run.h().sceneIndex(), 1);
  EXPECT_NEAR(host::GetProgress("slider"), 0.996f, 1e-4f);
  EXPECT_EQ(run.Count("interstitial.show"), 0u);

  run.Frames(1);
  EXPECT_EQ(run.h().sceneIndex(), 2);
  const auto& recs = run.h().trace().records();
  size_t show = recs.size(), load = recs.size();
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].value("op", "") == "interstitial.show") show = i;
    if (recs[i].value("event", "") == "load" && recs[i]["index"] == 2) load = i;
  }
  ASSERT_LT(show, recs.size());
  ASSERT_LT(load, recs.size());
  EXPECT_LT(show, load) << "the interstitial is asked for before the load";
  EXPECT_EQ(recs[show]["frame"].get<uint64_t>(), first + 166) << "the 167th frame of the loading screen";
  EXPECT_EQ(recs[load]["frame"].get<uint64_t>(), first + 166);
  EXPECT_EQ(recs[show]["unitId"], "test-interstitial-unit-0000");
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FrameLoading, ::testing::Values(1.0f / 60, 1.0f / 30, 1.0f / 144));

}  // namespace
