// The toppings and windows stages (build indices 11 and 12) and the finale
// (13) on their real scene files, played through the pointer at 1/60 s frames;
// the house colour on small scenes of their own.
#include <set>

#include "game/stages/fitting/scene10.h"
#include "game/stages/fitting/scene11.h"
#include "host/scene/loader.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

host::Vec2 Screen(Game& run, host::Vec3 world) {
  host::Vec3 s = run.h().WorldToScreen(world);
  return {s.x, s.y};
}

float Alpha(const std::string& name) { return host::GetSpriteColor(name).a; }

// Presses the piece at its centre and moves the finger in even steps until the
// centre is on `to`, one frame a step, finger still down. Returns the game time
// of the frame in which the slot showed the piece, or -1 if it never did.
double DragTo(Game& run, const std::string& piece, host::Vec3 to, int steps = 12) {
  const host::Vec3 from = run.Pos(piece);
  const std::string slot = piece + "a";
  run.h().pointer().Press(Screen(run, from));
  run.Frames(1);
  double placed = -1;
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    run.h().pointer().MoveTo(Screen(run, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0}));
    run.Frames(1);
    if (placed < 0 && Alpha(slot) >= 1) placed = run.h().time();
  }
  return placed;
}

void Lift(Game& run) {
  run.h().pointer().Release();
  run.Frames(1);
}

int Counter(int index) {
  if (index == 11) return static_cast<scene10*>(host::GetComponent("scene10", "scene10"))->counter;
  return static_cast<scene11*>(host::GetComponent("scene11", "scene11"))->counter;
}

struct Batch {
  int first, last;
  const char* hint;
  float camX, camY;
  float pickX, pickY;
};

struct Stage {
  int index;
  const char* script;
  const char* piece;
  std::vector<Batch> batches;
  const char* log;
  float nextX, nextY;
  const char* sound;
  const char* particles;
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.script; }

// Written out again from the batch table, so a slip in either shows.
const Stage kStages[] = {
    {11, "scene10", "top",
     {{1, 8, "Arrow1", 0, 5.75f, 3.5f, 6.37f}, {9, 15, "Arrow2", 0, -0.26f, -0.1729f, -1.015f}},
     " Next Buttonm Comes in the Scene 10 ... Topping wala scene ", 3.05f, -2, "nicesound", "Line1"},
    {12, "scene11", "window",
     {{1, 4, "Arrow1", 0, 5.75f, -3.9f, 6.63f},
      {5, 6, "Arrow2", -5.25f, -0.73f, -5.34f, -3.28f},
      {7, 8, "Arrow3", 5.25f, -0.82f, 5.34f, -3.41f},
      {9, 18, "Arrow4", 0.06f, -1.62f, 0, -2.75f}},
     "  Next Button Comes in the Scene 11 .... Windows Fixing  ", 2.46f, -2.74f, "goodsound", "Line5"},
};

class FittingStage : public ::testing::TestWithParam<Stage> {};

// Every piece as a child places it: each batch behind its own camera pan, the
// numbering running on, each pan 1.3 s after the batch's last placement, and
// counter back at 0 when the ending starts.
TEST_P(FittingStage, PlaysEveryBatchInTurnAndEnds) {
  const Stage& s = GetParam();
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);  // the adverts exist, as on a real walk
  run.h().LoadNow(s.index);
  run.Frames(1);
  const double start = run.h().time();
  const host::Vec3 cam0 = run.Pos("LumoCamera");

  // Each pan: 1 s of schedule after the start or the batch's last placement, then the tween's 0.3 s delay.
  double lastPlaced = start;
  for (const Batch& b : s.batches) {
    const std::string first = s.piece + std::to_string(b.first);
    const host::Vec3 before = run.Pos("LumoCamera");
    ASSERT_TRUE(run.Until([&] { return run.Pos("LumoCamera").y != before.y || run.Pos("LumoCamera").x != before.x; }, 2))
        << "no pan to " << first;
    EXPECT_NEAR(run.h().time() - lastPlaced, 1.3, 0.025) << "pan to " << first;

    for (int k = b.first; k <= b.last; ++k) {
      const std::string piece = s.piece + std::to_string(k);
      ASSERT_TRUE(run.Until([&] { return Alpha(b.hint) >= 1; }, 3)) << piece << " never became draggable";
      EXPECT_NEAR(run.Pos(piece).x, b.pickX, 1e-3) << piece;
      EXPECT_NEAR(run.Pos(piece).y, b.pickY, 1e-3) << piece;
      EXPECT_EQ(Counter(s.index), k);
      if (k == b.first) {
        EXPECT_NEAR(run.Pos("LumoCamera").x, b.camX, 1e-3) << piece;
        EXPECT_NEAR(run.Pos("LumoCamera").y, b.camY, 1e-3) << piece;
        EXPECT_FLOAT_EQ(run.Pos("LumoCamera").z, cam0.z);
      }
      const double placed = DragTo(run, piece, run.Pos(piece + "a"));
      ASSERT_GE(placed, 0) << piece << " was not placed";
      Lift(run);
      lastPlaced = placed;
    }
  }

  ASSERT_TRUE(run.Until([&] { return !run.h().logLines().empty(); }, 2));
  EXPECT_EQ(run.h().logLines(), std::vector<std::string>{s.log});
  EXPECT_NEAR(run.h().time() - lastPlaced, 1.0, 0.025);
  EXPECT_EQ(Counter(s.index), 0) << "counter is 0 again when the ending starts";
  EXPECT_FALSE(run.h().InView(run.Pos("next"))) << "next waits out of view";

  run.Seconds(1.0);  // next1: reward, then the bounce
  EXPECT_TRUE(host::IsSoundPlaying(s.sound));
  EXPECT_TRUE(host::IsParticlesPlaying(s.particles));
  run.Seconds(1.1);
  const host::Vec3 p = run.Pos("next");
  EXPECT_NEAR(p.x, s.nextX, 1e-3);
  EXPECT_NEAR(p.y, s.nextY, 1e-3);
  // Inside the final view, away from its bottom edge, and pulsing.
  const host::Vec3 cam = run.Pos("LumoCamera");
  EXPECT_LE(std::fabs(p.x - cam.x) + 0.8f, 8.0f);
  EXPECT_GE(p.y - cam.y - 0.8f, -3.95f);
  EXPECT_LE(p.y - cam.y + 0.8f, 4.3f);
  EXPECT_NE(host::GetLocalScale("next").x, 1.0f);

  run.Tap("next");
  EXPECT_EQ(run.h().sceneIndex(), s.index + 1);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

INSTANTIATE_TEST_SUITE_P(Stages, FittingStage, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(info.param.script); });

// Let go off its slot, the piece is back on the pick-up spot at once, in its
// own sorting order, with the ghost gone and the batch hint showing; it can be
// grabbed again and placed.
TEST(FittingStage, APieceLetGoOffItsSlotGoesBackToThePickUpSpot) {
  Game run;
  run.h().LoadNow(11);
  run.Frames(1);
  ASSERT_TRUE(run.Until([] { return Alpha("Arrow1") >= 1; }, 4));
  const int order = host::GetSortingOrder("top1");
  const host::Vec3 slot = run.Pos("top1a");
  // Halfway there, then lifted.
  const host::Vec3 from = run.Pos("top1");
  EXPECT_LT(DragTo(run, "top1", {(from.x + slot.x) / 2, (from.y + slot.y) / 2, 0}), 0);
  EXPECT_NEAR(Alpha("top1a"), 0.3f, 1e-6) << "the ghost shows while held";
  Lift(run);
  EXPECT_NEAR(run.Pos("top1").x, 3.5f, 1e-4);
  EXPECT_NEAR(run.Pos("top1").y, 6.37f, 1e-4);
  EXPECT_EQ(host::GetSortingOrder("top1"), order);
  EXPECT_EQ(Alpha("top1a"), 0);
  EXPECT_EQ(Alpha("Arrow1"), 1);

  EXPECT_GE(DragTo(run, "top1", slot), 0);
  Lift(run);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

TEST(FittingStage, ToppingsHideTheBannerAndWindowsLeaveItAlone) {
  struct Row {
    int index;
    size_t hides;
  };
  for (Row r : {Row{11, 1}, Row{12, 0}}) {
    Game run;
    run.h().LoadNow(0);
    run.Frames(1);
    const size_t shows = run.Count("banner.show");
    run.h().LoadNow(r.index);
    run.Seconds(2);
    EXPECT_EQ(run.Count("banner.hide"), r.hides) << r.index;
    EXPECT_EQ(run.Count("banner.show"), shows) << r.index;
    EXPECT_EQ(VoAdsManager::banner->visible(), r.hides == 0) << r.index;
  }
}

// On awake the house of the picked colour is on and the other two off; with
// no colour picked (or a number past 3) each house stays as the scene has it.
TEST(FittingHouse, ChosenColourOnAwakeAndNoneLeavesTheSceneAsItIs) {
  struct Row {
    int colour;
    bool on[3];
  };
  // The scene gives: first on, second off, third on.
  const Row rows[] = {{0, {true, false, true}},  {1, {true, false, false}}, {2, {false, true, false}},
                      {3, {false, false, true}}, {4, {true, false, true}}};
  for (const char* kind : {"scene10", "scene11", "scene12"}) {
    for (const Row& r : rows) {
      Game run{host::HostConfig{}};
      GameManager::Instance()->ColourNumber = r.colour;
      nlohmann::json doc = {
          {"objects",
           {{{"name", "stage"},
             {"behaviours", {{{"kind", kind}, {"fields", {{"house1", "h1"}, {"house2", "h2"}, {"house3", "h3"}}}}}}},
            {{"name", "h1"}},
            {{"name", "h2"}, {"active", false}},
            {{"name", "h3"}}}}};
      host::LoadScene(run.h().world(), doc, "fixture");
      run.Frames(1);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host::IsActive("h" + std::to_string(i + 1)), r.on[i]) << kind << " colour " << r.colour << " h" << i + 1;
    }
  }
}

// The real scenes tie house1..3 to the blue, red and pink houses.
TEST(FittingHouse, EachSceneShowsThePickedColour) {
  const char* houses[] = {"houseBlue", "houseRed", "housePink"};
  for (int index : {11, 12, 13}) {
    for (int colour = 1; colour <= 3; ++colour) {
      Game run;
      GameManager::Instance()->ColourNumber = colour;
      run.h().LoadNow(index);
      run.Frames(1);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(host::IsActive(houses[i]), i + 1 == colour) << index << " " << houses[i];
    }
  }
}

struct FinaleButton {
  const char* name;
  int scene;        // loaded by the tap; -1: none
  const char* url;  // opened by the tap; "": none
};
void PrintTo(const FinaleButton& b, std::ostream* os) { *os << b.name; }

class Finale : public ::testing::TestWithParam<FinaleButton> {};

TEST_P(Finale, ButtonsComeInOneByOneAndActOnlyOnceAllHaveArrived) {
  const FinaleButton& b = GetParam();
  Game run;
  run.h().SetSetting("parental-gate", "off");  // the direct link, without the grown-ups' gate
  run.h().LoadNow(0);
  run.Frames(1);
  run.h().LoadNow(13);
  run.Frames(1);
  EXPECT_TRUE(host::IsParticlesPlaying("Fireworks"));
  for (const char* n : {"replay", "home", "rateUs"}) EXPECT_FALSE(run.Interactable(n)) << n;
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
INSTANTIATE_TEST_SUITE_P(Buttons, Finale, ::testing::ValuesIn(kFinaleButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// The buttons unlock in the frame the rate button lands, not before.
TEST(Finale, ButtonsGoLiveWhenTheRateButtonLands) {
  Game run;
  run.h().LoadNow(13);
  run.Frames(1);
  ASSERT_TRUE(run.Until([&] { return run.Interactable("replay"); }, 6));
  EXPECT_NEAR(run.h().time(), 5.0, 0.05);
  EXPECT_NEAR(run.Pos("rateUs").y, 1.516f, 1e-3);
  EXPECT_TRUE(run.Interactable("home"));
  EXPECT_TRUE(run.Interactable("rateUs"));
}

TEST(Finale, ReplayLeadsThroughTheLoadingScreenToStageOneWithTheColourKept) {
  Game run;
  GameManager::Instance()->ColourNumber = 3;
  run.h().LoadNow(13);
  run.Seconds(5.2);
  run.Tap("replay");
  EXPECT_EQ(run.h().sceneIndex(), 1);
  ASSERT_TRUE(run.Until([&] { return run.h().sceneIndex() == 2; }, 4));
  EXPECT_EQ(GameManager::Instance()->ColourNumber, 3);
}

// The fireworks keep bursting, in different places over the sky, with a bang.
TEST(Finale, FireworksBurstOneAfterAnother) {
  Game run;
  run.h().LoadNow(13);
  std::set<std::string> burst;
  std::set<float> xs;
  bool bang = false;
  for (int f = 0; f < 180; ++f) {
    run.Frames(1);
    for (int i = 1; i <= 5; ++i) {
      const std::string n = "s12_burst" + std::to_string(i);
      if (host::IsParticlesPlaying(n) && burst.insert(n).second) xs.insert(run.Pos(n).x);
    }
    bang = bang || host::IsSoundPlaying("s12_bang1") || host::IsSoundPlaying("s12_bang2");
  }
  EXPECT_GE(burst.size(), 3u);
  EXPECT_EQ(xs.size(), burst.size());
  EXPECT_TRUE(bang);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

}  // namespace
