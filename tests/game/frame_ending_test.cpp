// Every stage's ending on its real scene: next1, called by name as Step20's
// schedule calls it, plays the stage's reward and bounces "next" to the
// stage's spot, where it pulses; play loads the build index after it.
#include <string>

#include "tests/game/frame_support.h"

namespace {

struct Ending {
  const char* script;
  int index;
  float nextX, nextY;
  const char* sound;
  const char* particles;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.script; }

// Written out again from the ending table, in the order of play, so a slip in
// either shows.
const Ending kEndings[] = {
    {"scene1", 2, 3.5f, -1.5f, "goodsound", "Line1"},     {"scene2", 3, 8.5f, -1.95f, "wellsound", "Line2"},
    {"scene3", 4, 8.6f, -2.4f, "nicesound", "spiral5"},   {"scene4", 5, 2.45f, -2.2f, "yeee", "Line1"},
    {"scene5", 6, 9, 0.35f, "wellsound", "spiral5"},      {"scene8", 7, 8.5f, -4.96f, "goodsound", "spiral5"},
    {"scene9", 8, 7.09f, -4.71f, "wellsound", "Line2"},   {"scene6", 9, 2.42f, -2.45f, "nicesound", "Line5"},
    {"scene7", 10, 2.99f, -2.53f, "yeee", "Line1"},       {"scene10", 11, 3.05f, -2, "nicesound", "Line1"},
    {"scene11", 12, 2.46f, -2.74f, "goodsound", "Line5"},
};

class StageEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(StageEnding, Next1RewardsAndBringsNextToItsSpotAndPlayLoadsTheFollowingIndex) {
  const Ending& e = GetParam();
  frame_test::Game run;
  run.h().LoadNow(e.index);
  run.Frames(1);
  host::Behaviour* script = host::GetComponent(e.script, e.script);
  ASSERT_NE(script, nullptr);
  EXPECT_FALSE(host::IsSoundPlaying(e.sound));
  EXPECT_FALSE(host::IsParticlesPlaying(e.particles));

  script->Call("next1");
  EXPECT_TRUE(host::IsSoundPlaying(e.sound));
  EXPECT_TRUE(host::IsParticlesPlaying(e.particles));
  run.Seconds(1.1);  // the one-second bounce
  const host::Vec3 p = run.Pos("next");
  EXPECT_NEAR(p.x, e.nextX, 1e-3);
  EXPECT_NEAR(p.y, e.nextY, 1e-3);
  EXPECT_NE(host::GetLocalScale("next").x, 1.0f) << "pulsing";

  script->Call("play");
  run.Frames(1);
  EXPECT_EQ(run.h().sceneIndex(), e.index + 1);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

INSTANTIATE_TEST_SUITE_P(Stages, StageEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.script); });

}  // namespace
