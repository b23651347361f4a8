// One walk through all fourteen scenes, from the menu's play to the finale's
// home: the banner is shown and hidden where the stages say, and every advert
// request is child-directed.
#include <filesystem>

#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

// The stages' own task buttons (the stand-ins have none).
const char* const kTaskButtons[] = {"FireButton", "right", "up"};

bool Live(Game& run, const char* name) {
  host::Object* o = host::TryFind(name);
  return o && o->activeInHierarchy() && o->button && o->button->interactable && (!o->collider || o->collider->enabled) &&
         (!o->sprite || o->sprite->color.a > 0.99f) && run.h().InView(run.Pos(name));
}

const char* const kScripts[] = {"mainmenu", "loading", "scene1", "scene2",  "scene3",  "scene4",  "scene5",
                                "scene8",   "scene9",  "scene6", "scene7",  "scene10", "scene11", "scene12"};

TEST(FrameWalk, BannerOverOneWalkOfAllFourteenScenes) {
  for (const char* f : {"scene1.json", "scene2.json"})
    if (!std::filesystem::exists(frame_test::kScenes + "/" + f)) GTEST_SKIP() << f << " is not there yet";
  Game run;
  ASSERT_EQ(run.h().sceneCount(), 14);
  auto visible = [] { return VoAdsManager::banner && VoAdsManager::banner->visible(); };

  run.h().LoadNow(0);
  run.Frames(1);
  ASSERT_TRUE(run.Until([&] { return run.Interactable("play"); }, 8));
  EXPECT_TRUE(visible()) << "menu";
  run.Tap("play");
  ASSERT_EQ(run.h().sceneIndex(), 1);
  EXPECT_TRUE(visible()) << "loading screen";
  ASSERT_TRUE(run.Until([&] { return run.h().sceneIndex() == 2; }, 4));

  // Banner state by build index while each stage runs, as the stages set it.
  const bool shown[] = {true, true, false, true, true, true, true, false, false, false, false, false, false, false};
  for (int index = 2; index <= 12; ++index) {
    ASSERT_EQ(run.h().sceneIndex(), index);
    run.Seconds(0.2);
    EXPECT_EQ(visible(), shown[index]) << "build index " << index;
    // A child taps whatever task button lights up until "next" comes in.
    ASSERT_TRUE(run.Until(
        [&] {
          if (run.h().InView(run.Pos("next"))) return true;
          for (const char* b : kTaskButtons)
            if (Live(run, b)) run.Tap(b);
          return false;
        },
        60))
        << kScripts[index];
    run.Seconds(1.1);
    EXPECT_EQ(visible(), shown[index]) << "build index " << index << " at its end";
    run.Tap("next");
  }

  ASSERT_EQ(run.h().sceneIndex(), 13);
  EXPECT_FALSE(visible()) << "finale";
  run.Seconds(5.2);
  run.Tap("home");
  ASSERT_EQ(run.h().sceneIndex(), 0);
  run.Seconds(0.4);
  EXPECT_FALSE(visible()) << "back at the menu, before the intro's first step";
  run.Seconds(0.2);
  EXPECT_TRUE(visible()) << "the intro shows it again";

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

}  // namespace
