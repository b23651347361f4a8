// The shared game state: one object for the whole process, untouched by scene loads.
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;
using frame_test::TableOf;

// Holds GameManager to two rules: one object keeps its address and values through scene loads, and
// ResetForTests returns the fields compared here to zero or false. They are listed by hand, so a
// new field is covered only once it is added.
bool AllInitial(const GameManager& g) {
  return g.count == 0 && !g.exit && g.FireNumber == 0 && g.DebrisNumber == 0 && g.PillarNumber == 0 &&
         g.PillarCount == 0 && g.LayerNum == 0 && g.LayerNum1 == 0 && g.LayerNum2 == 0 && g.LayerNum3 == 0 &&
         g.LayerNum4 == 0 && !g.aarroo && !g.p1 && !g.p2 && !g.p3 && !g.p4 && !g.p5 && !g.p6 && !g.p7 && !g.p8 &&
         g.ColourNumber == 0;
}

TEST(FrameState, InstanceIsOneObjectThatOutlivesSceneLoads) {
  Game run(TableOf({"mainmenu.json", "loading.json", "scene1.json", "scene2.json"}));
  GameManager* first = GameManager::Instance();
  EXPECT_TRUE(AllInitial(*first));
  EXPECT_EQ(GameManager::Instance(), first);

  // Values other than the initial ones, so a load that reset the object would show.
  first->ColourNumber = 3;
  first->DebrisNumber = 7;
  first->p5 = true;
  first->count = 4;

  // Menu, loading screen, a stage, and back to the menu.
  run.h().LoadNow(0);
  run.Seconds(1);
  run.h().LoadNow(1);
  // The bar needs 167 frames, about 2.8 s, so 4 s is enough.
  run.Until([&] { return run.h().sceneIndex() == 2; }, 4);
  ASSERT_EQ(run.h().sceneIndex(), 2);
  run.Seconds(1);
  run.h().LoadNow(0);
  run.Seconds(1);

  GameManager* later = GameManager::Instance();
  EXPECT_EQ(later, first);
  EXPECT_EQ(later->ColourNumber, 3);
  EXPECT_EQ(later->DebrisNumber, 7);
  EXPECT_TRUE(later->p5);
  EXPECT_EQ(later->count, 4);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

TEST(FrameState, ANewProcessBeginsWithEveryFieldAtZero) {
  // Changed first, or a reset that did nothing could pass.
  GameManager::Instance()->ColourNumber = 2;
  GameManager::Instance()->exit = true;
  GameManager::Instance()->aarroo = true;
  GameManager::ResetForTests();
  EXPECT_TRUE(AllInitial(*GameManager::Instance()));
}

}  // namespace
