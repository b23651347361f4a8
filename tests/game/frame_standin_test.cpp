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
    {7, "scene8", " Next Button Comes in the Scene 8 ... Plaster wala ", 8.5f, -4.96f, "goodsound", "spiral5", 8},
    {8, "scene9", " Next Button Comes in the Scene 9 .... Painting wala  ", 7.09f, -4.71f, "wellsound", "Line2", 9},
    {9, "scene6", " Next Button Comes in the scene Scene 6 ... Interiour Designing ", 2.42f, -2.45f, "nicesound",
     "Line5", 10},
    {10, "scene7", " Next Button Comes in the scene Scene 7 ... Food wala  ", 2.99f, -2.53f, "yeee", "Line1", 11},
    {11, "scene10", " Next Buttonm Comes in the Scene 10 ... Topping wala scene ", 3.05f, -2, "nicesound", "Line1",
     12},
    {12, "scene11", "  Next Button Comes in the Scene 11 .... Windows Fixing  ", 2.46f, -2.74f, "goodsound", "Line5",
     13},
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

TEST(FrameStandin, PlasteringAndToppingsHideTheBanner) {
  for (int index : {7, 11}) {
    Game run;
    run.h().LoadNow(0);
    run.Frames(1);
    run.h().LoadNow(index);
    run.Frames(1);
    EXPECT_EQ(run.Count("banner.hide"), 1u) << index;
    EXPECT_FALSE(VoAdsManager::banner->visible());
  }
}

TEST(FrameStandin, PaintingAsksForAVideoBeforeItsReward) {
  Game run;
  ads::testing::SetVideoSupported(true);
  ads::testing::SetVideoReady(true);
  run.h().LoadNow(0);
  run.Frames(1);
  run.h().LoadNow(8);
  run.Seconds(1.9);
  EXPECT_EQ(run.Count("video.show"), 0u);
  EXPECT_FALSE(host::IsSoundPlaying("wellsound"));
  run.Seconds(0.2);
  EXPECT_EQ(run.Count("video.show"), 1u);
  EXPECT_TRUE(host::IsSoundPlaying("wellsound"));
}

struct FinaleButton {
  const char* name;
  int scene;        // loaded by the tap; -1: none
  const char* url;  // opened by the tap; "": none
};
void PrintTo(const FinaleButton& b, std::ostream* os) { *os << b.name; }

class FrameFinale : public ::testing::TestWithParam<FinaleButton> {};

TEST_P(FrameFinale, ButtonsComeInOneByOneAndActOnlyOnceAllHaveArrived) {
  const FinaleButton& b = GetParam();
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);
  run.h().LoadNow(13);
  run.Frames(1);
  EXPECT_TRUE(host::IsParticlesPlaying("Fireworks"));
  run.Seconds(1.04);
  EXPECT_EQ(run.h().logLines(),
            std::vector<std::string>{" Next Button Comes in the Scene 8 ... Last Scene ... Final Scene "});
  run.Seconds(1.0);
  // next11: the interstitial, a fresh one, the reward.
  EXPECT_EQ(run.Count("interstitial.show"), 1u);
  EXPECT_EQ(run.Count("interstitial.create"), 2u);
  EXPECT_TRUE(host::IsSoundPlaying("yeee"));
  EXPECT_TRUE(host::IsParticlesPlaying("spiral5"));

  run.Seconds(2.5);  // 4.5 s: replay and home are in, rate is on its way
  EXPECT_NEAR(run.Pos("replay").y, -2.143f, 1e-3);
  EXPECT_NEAR(run.Pos("home").y, -0.345f, 1e-3);
  if (run.h().InView(run.Pos(b.name))) {
    run.Tap(b.name);
    EXPECT_EQ(run.h().sceneIndex(), 13) << "locked until all three are in";
    EXPECT_TRUE(run.Urls().empty());
  }
  run.Seconds(0.6);
  for (const char* n : {"replay", "home", "rateUs"}) {
    EXPECT_NEAR(run.Pos(n).x, 3.75f, 1e-3) << n;
    EXPECT_TRUE(run.Interactable(n)) << n;
  }
  EXPECT_NEAR(run.Pos("rateUs").y, 1.516f, 1e-3);
  run.Tap(b.name);
  EXPECT_EQ(run.h().sceneIndex(), b.scene < 0 ? 13 : b.scene);
  std::vector<std::string> urls;
  if (*b.url) urls.push_back(b.url);
  EXPECT_EQ(run.Urls(), urls);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

const FinaleButton kFinaleButtons[] = {
    {"replay", 1, ""},
    {"home", 0, ""},
    {"rateUs", -1, "market://details?id=com.example.brickling"},
};
INSTANTIATE_TEST_SUITE_P(Buttons, FrameFinale, ::testing::ValuesIn(kFinaleButtons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
