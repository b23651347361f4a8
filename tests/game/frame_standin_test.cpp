// The stand-in stages: the shared ending one second after start, the "next"
// button where the stage's row puts it, and the advert calls their stages make.
#include "game/ads/ad_services.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

struct Row {
  int index;
  const char* script;
  const char* log;
  float x, y;
  const char* sound;
  const char* particles;
  int next;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.script; }

// Written out again from the stage flow table, so a slip in either shows.
const Row kRows[] = {
    {4, "scene3", " Next Button Comes in the Scene 3 ... Cement  Mixture ", 8.6f, -2.4f, "nicesound", "spiral5", 5},
    {5, "scene4", " Next Button Comes in the Scene 4 ... Construction scene ", 2.45f, -2.2f, "yeee", "Line1", 6},
    {6, "scene5", " Next Button Comes in the scene 5 .... Mini Game ... Pillar wali ", 9, 0.35f, "wellsound",
     "spiral5", 7},
};

class FrameStandin : public ::testing::TestWithParam<Row> {};

TEST_P(FrameStandin, EndsOneSecondAfterStartAndNextLoadsTheFollowingIndex) {
  const Row& r = GetParam();
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);  // the adverts exist, as on a real walk
  run.h().LoadNow(r.index);
  EXPECT_EQ(host::GetComponent(r.script, r.script)->kind().name, r.script);

  run.Seconds(0.95);
  EXPECT_TRUE(run.h().logLines().empty());
  run.Seconds(0.1);
  EXPECT_EQ(run.h().logLines(), std::vector<std::string>{r.log});
  EXPECT_FALSE(run.h().InView(run.Pos("next"))) << "next waits out of view";

  run.Seconds(1.0);  // next1: reward, then the bounce
  EXPECT_TRUE(host::IsSoundPlaying(r.sound));
  EXPECT_TRUE(host::IsParticlesPlaying(r.particles));
  run.Seconds(1.1);
  host::Vec3 p = run.Pos("next");
  EXPECT_NEAR(p.x, r.x, 1e-3);
  EXPECT_NEAR(p.y, r.y, 1e-3);
  // Inside the view, away from its bottom edge, and pulsing.
  host::Vec3 cam = run.Pos("LumoCamera");
  EXPECT_LE(std::fabs(p.x - cam.x) + 0.8f, 8.0f);
  EXPECT_GE(p.y - cam.y - 0.8f, -3.95f);
  EXPECT_LE(p.y - cam.y + 0.8f, 4.3f);
  EXPECT_NE(host::GetLocalScale("next").x, 1.0f);

  run.Tap("next");
  EXPECT_EQ(run.h().sceneIndex(), r.next);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

INSTANTIATE_TEST_SUITE_P(Stages, FrameStandin, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.script); });

}  // namespace
