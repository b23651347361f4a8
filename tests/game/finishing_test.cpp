// The finishing stages on their real scene files: plastering (build index 7)
// with its trowel, trigger and float, and painting (build index 8) with its
// colour bar and brush, played through the pointer at 1/60 s frames.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/ads/ad_services.h"
#include "game/stages/finishing/s8_Drag1.h"
#include "game/stages/finishing/paint_Drag1.h"
#include "game/stages/finishing/s8_Drag2.h"
#include "game/stages/finishing/scene8.h"
#include "game/stages/finishing/scene9.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

GameManager& Gm() { return *GameManager::Instance(); }
float Alpha(const std::string& name) { return host::GetSpriteColor(name).a; }
std::string N(int i) { return std::to_string(i); }

// A play of one of the two stages, with a finger that can be put down, moved
// and lifted.
class Finishing : public Game {
 public:
  // `video`: the video service is there and has an advert ready.
  explicit Finishing(int index, bool video = false) {
    if (video) {
      ads::testing::SetVideoSupported(true);
      ads::testing::SetVideoReady(true);
    }
    h().LoadNow(0);
    Frames(1);  // the adverts exist, as on a real walk
    h().LoadNow(index);
    Frames(1);
  }

  void Press(const std::string& name) {
    host::Vec3 s = h().WorldToScreen(Pos(name));
    h().pointer().Press({s.x, s.y});
    Frames(1);
  }
  // The finger goes to a world point; the held object follows with its grab offset.
  void MoveTo(host::Vec3 world, long frames = 1) {
    host::Vec3 s = h().WorldToScreen(world);
    h().pointer().MoveTo({s.x, s.y});
    Frames(frames);
  }
  void Release() {
    h().pointer().Release();
    Frames(1);
  }

  template <class T>
  bool Has(const std::string& obj) {
    return host::GetComponent<T>(obj) != nullptr;
  }
  // Until the component is on `obj` and has started.
  template <class T>
  bool WaitFor(const std::string& obj, double limit = 8) {
    if (!Until([&] { return Has<T>(obj); }, limit)) return false;
    Frames(1);
    return true;
  }
  long LogCount(const std::string& line) {
    const auto& l = h().logLines();
    return std::count(l.begin(), l.end(), line);
  }

  // Stage 8: one patch laid as a child does it. Three frames per move, so a
  // physics step sees every overlap.
  void LayPatch(int n) {
    ASSERT_TRUE(WaitFor<s8_Drag1>("kaandi")) << "patch " << n;
    Press("kaandi");
    MoveTo(Pos("bLayer"), 3);
    MoveTo(Pos("Layer" + N(n)), 3);
    Release();
  }
  void LayWall(int w) {
    static const int first[] = {1, 5, 9, 15, 21};
    for (int n = first[w - 1]; n < first[w]; ++n) LayPatch(n);
  }
  // Stage 8: the float held still on wall w until the wall is done.
  void SmoothWall(int w) {
    ASSERT_TRUE(WaitFor<s8_Drag2>("planner")) << "wall " << w;
    Press("planner");
    MoveTo(Pos("cement" + N(w)));
    ASSERT_TRUE(Until([&] { return !Has<s8_Drag2>("planner"); }, 6)) << "wall " << w;
    Release();
  }

  // Stage 9: the bar's houses are live once the bar has arrived.
  void ChooseColour(int house) {
    ASSERT_TRUE(Until([&] { return Interactable("house" + N(house)); }, 3));
    Tap("house" + N(house));
  }
  void WaitBrush() { ASSERT_TRUE(WaitFor<paint_Drag1>("brush")); }
  void DipBrush() {
    WaitBrush();
    Press("brush");
    MoveTo(Pos("balti"));
    Release();
  }
  void PaintWall(int w) {
    WaitBrush();
    Press("brush");
    MoveTo(Pos("colour" + N(w)));
    ASSERT_TRUE(Until([&] { return !Has<paint_Drag1>("brush"); }, 6)) << "wall " << w;
    Release();
  }
};

void ExpectAt(host::Vec3 p, float x, float y, float tol = 1e-3f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

// ------------------------------------------------------------------ stage 8

TEST(Plastering, HidesTheBannerAtStart) {
  Finishing run(7);
  EXPECT_EQ(run.Count("banner.hide"), 1u);
  EXPECT_FALSE(VoAdsManager::banner->visible());
}

TEST(Plastering, StartResetsTheWallCountersAndSwitchesEveryPatchOff) {
  GameManager::ResetForTests();
  Game run;
  Gm().LayerNum1 = 4;
  Gm().LayerNum4 = 20;
  run.h().LoadNow(7);
  run.Frames(1);
  EXPECT_EQ(Gm().LayerNum1, 0);
  EXPECT_EQ(Gm().LayerNum4, 0);
  for (int i = 1; i <= 20; ++i) EXPECT_FALSE(run.Obj("Layer" + N(i)).collider->enabled) << i;
}

// The patch step of wall 1 runs five times: four open patches 1 to 4, the
// fifth finds 5, steps back to 4 and sends the bucket out a second later.
TEST(Plastering, WallOnePatchStepRunsFiveTimesAndTheFifthSchedulesTheBucketOut) {
  Finishing run(7);
  std::vector<int> opened;
  for (int n = 1; n <= 4; ++n) {
    ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
    opened.push_back(Gm().LayerNum);
    EXPECT_EQ(Gm().LayerNum1, n);
    EXPECT_TRUE(run.Obj("bLayer").collider->enabled) << "every opened patch switches the bucket on";
    run.LayPatch(n);
    EXPECT_EQ(Alpha("Layer" + N(n)), 1) << "laid patches show";
  }
  EXPECT_EQ(opened, (std::vector<int>{1, 2, 3, 4}));
  // The trowel flies back (0.35 s), then the fifth call of the patch step.
  ASSERT_TRUE(run.Until([&] { return Gm().LayerNum1 == 0; }, 1));
  const double fifth = run.h().time();
  auto& stage = host::RequireComponent<scene8>("scene8", "scene8");
  EXPECT_EQ(stage.counter, 4);
  EXPECT_EQ(Gm().LayerNum, 4);
  const host::Vec3 bucket = run.Pos("balti");
  run.Seconds(0.95);
  ExpectAt(run.Pos("balti"), bucket.x, bucket.y);  // the bucket does not come in again
  EXPECT_FALSE(run.Has<s8_Drag1>("kaandi"));
  // BaltiOut at +1 s: 0.3 s wait, 0.5 s out to the scaffold.
  ASSERT_TRUE(run.Until([&] { return std::fabs(run.Pos("balti").x - 13.65f) < 1e-3f; }, 1.0));
  EXPECT_NEAR(run.h().time() - fifth, 1.8, 0.05);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// The tools come in beside the view the camera has panned to, not the one it
// left: the patch step runs 2 s after the pan starts, the pan takes 1.3 s.
TEST(Plastering, ToolsComeInBesideTheCameraAfterItsPan) {
  struct Stop {
    int wall;
    float cx, cy;
  };
  const Stop stops[] = {{1, -2.61f, 0.24f}, {2, 5.45f, 1.9f}, {3, -1.85f, -2.95f}, {4, 5.25f, -2.95f}};
  Finishing run(7);
  for (const Stop& s : stops) {
    SCOPED_TRACE("wall " + N(s.wall));
    ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
    ExpectAt(host::GetLocalPosition("LumoCamera"), s.cx, s.cy);
    ExpectAt(run.Pos("kaandi"), s.cx + 3.58f, s.cy - 1);
    ExpectAt(run.Pos("balti"), s.cx + 3.58f, s.cy - 2.5f);
    EXPECT_TRUE(run.h().InView(run.Pos("kaandi")));
    EXPECT_TRUE(run.h().InView(run.Pos("balti")));
    run.LayWall(s.wall);
    ASSERT_TRUE(run.WaitFor<s8_Drag2>("planner"));
    ExpectAt(run.Pos("planner"), s.cx + 3.58f, s.cy - 1);
    EXPECT_EQ(Alpha("Arrow2"), 1);
    run.SmoothWall(s.wall);
  }
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

TEST(Plastering, TrowelHintPointsAtTheBucketUntilLoadedThenAtTheOpenPatch) {
  Finishing run(7);
  ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
  EXPECT_EQ(Alpha("Arrow1"), 1);
  run.Press("kaandi");
  EXPECT_EQ(Alpha("Arrow1"), 0);
  EXPECT_EQ(Alpha("Arrow"), 1);
  const host::Vec3 bucket = run.Pos("balti");
  ExpectAt(run.Pos("Arrow"), bucket.x, bucket.y + 0.5f, 0.25f);  // within the arrow's bob
  EXPECT_EQ(host::GetSortingOrder("kaandi"), 125);

  run.MoveTo(run.Pos("bLayer"), 3);
  EXPECT_TRUE(Gm().aarroo);
  EXPECT_EQ(Alpha("kLayer"), 1);
  EXPECT_EQ(Alpha("Arrow"), 0) << "loading hides the hint";
  EXPECT_TRUE(run.Obj("Layer1").collider->enabled);
  EXPECT_FALSE(run.Obj("Layer2").collider->enabled);
  // Let go loaded: the trowel parks beside the bucket and keeps its load.
  run.MoveTo(run.Pos("LumoCamera") + host::Vec3{-3, 3, 0});
  run.Release();
  const host::Vec3 cam = host::GetLocalPosition("LumoCamera");
  ExpectAt(run.Pos("kaandi"), cam.x + 3.58f, cam.y - 1);
  EXPECT_EQ(Alpha("Arrow1"), 1);
  EXPECT_EQ(Alpha("Arrow"), 0);
  EXPECT_EQ(host::GetSortingOrder("kaandi"), 70);

  run.Press("kaandi");
  const host::Vec3 patch = run.Pos("Layer1");
  ExpectAt(run.Pos("Arrow"), patch.x, patch.y + 0.5f, 0.25f);
  run.Release();
}

TEST(Plastering, ALoadedTrowelBackInTheBucketLoadsNothing) {
  Finishing run(7);
  ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
  run.Press("kaandi");
  run.MoveTo(run.Pos("bLayer"), 3);
  run.MoveTo(run.Pos("bLayer") + host::Vec3{0, 2.5f, 0}, 3);
  run.MoveTo(run.Pos("bLayer"), 3);
  EXPECT_EQ(run.LogCount(" Kaandi And Balti  Collision "), 1);
  EXPECT_FALSE(run.Obj("bLayer").collider->enabled);
  EXPECT_EQ(Gm().LayerNum, 1);
  EXPECT_TRUE(Gm().aarroo);
  run.Release();
}

// A patch that carries none of the four wall tags takes no plaster, even with
// its collider on and a loaded trowel on it.
TEST(Plastering, APatchWithoutAWallTagDoesNothing) {
  Finishing run(7);
  ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
  host::SetTag("Layer1", "Untagged");
  run.Press("kaandi");
  run.MoveTo(run.Pos("bLayer"), 3);
  ASSERT_TRUE(run.Obj("Layer1").collider->enabled);
  run.MoveTo(run.Pos("Layer1"), 3);
  EXPECT_EQ(Alpha("Layer1"), 0);
  EXPECT_EQ(Alpha("kLayer"), 1) << "still loaded";
  EXPECT_TRUE(Gm().aarroo);
  EXPECT_TRUE(run.Has<s8_Drag1>("kaandi"));
  EXPECT_EQ(Gm().LayerNum, 1) << "no patch step ran";
  EXPECT_FALSE(host::IsSoundPlaying("tasksound"));
  run.Release();
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// Laying a patch takes the drag off in mid-gesture: its pointer-up never runs,
// so the trowel keeps the held order and the next drag records 125.
TEST(Plastering, TrowelKeepsTheHeldOrderWhenItsDragIsTakenOffMidGesture) {
  Finishing run(7);
  ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
  run.Press("kaandi");
  run.MoveTo(run.Pos("bLayer"), 3);
  run.MoveTo(run.Pos("Layer1"), 3);
  EXPECT_FALSE(run.Has<s8_Drag1>("kaandi"));
  EXPECT_EQ(run.LogCount(" Kaandi And Layer 1  Collision "), 1);
  EXPECT_TRUE(host::IsSoundPlaying("tasksound"));
  EXPECT_TRUE(host::IsParticlesPlaying("Hit1"));
  EXPECT_FALSE(Gm().aarroo);
  EXPECT_EQ(Alpha("kLayer"), 0);
  EXPECT_EQ(Alpha("Arrow1"), 0) << "the pointer-up that would show it never ran";
  run.Release();
  EXPECT_EQ(host::GetSortingOrder("kaandi"), 125);
  ASSERT_TRUE(run.WaitFor<s8_Drag1>("kaandi"));
  EXPECT_EQ(host::GetComponent<s8_Drag1>("kaandi")->sortOrder, 125);
  EXPECT_EQ(Gm().LayerNum, 2);
}

// Smoothing is by drag call, not by distance: the float held still on the
// wall makes 201 steps and finishes on the 202nd call.
TEST(Plastering, SmoothingStepsOncePerDragCallAndFinishesOnThe202nd) {
  Finishing run(7);
  run.LayWall(1);
  ASSERT_TRUE(run.WaitFor<s8_Drag2>("planner"));
  EXPECT_TRUE(Gm().p1);
  run.Press("planner");
  EXPECT_EQ(host::GetSortingOrder("planner"), 300);
  run.MoveTo(run.Pos("cement1"), 0);
  long calls = 0;
  while (run.Has<s8_Drag2>("planner") && calls < 400) {
    run.Frames(1);
    ++calls;
  }
  EXPECT_EQ(calls, 202);
  EXPECT_EQ(run.LogCount(" Cement 1 dim dim dim "), 201);
  EXPECT_EQ(run.LogCount("Planner   1   debug"), 202);
  EXPECT_GT(Alpha("cement1"), 1);
  EXPECT_LT(Alpha("cement1"), 1.01f);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(Alpha("Layer" + N(i)), 1 - 201 * 0.006f, 1e-3) << i;
  EXPECT_EQ(Alpha("Layer5"), 0) << "the next wall's patches are left alone";
  EXPECT_FALSE(Gm().p1);
  EXPECT_FALSE(host::IsSoundPlaying("soapsound"));
  EXPECT_TRUE(host::IsSoundPlaying("bestsound"));
  EXPECT_TRUE(host::IsParticlesPlaying("spiral2"));
  EXPECT_EQ(host::GetSortingOrder("planner"), 70);
  EXPECT_EQ(Alpha("Arrow"), 0);
  EXPECT_EQ(Alpha("Arrow2"), 0);
  run.Release();
}

TEST(Plastering, SoapSoundStopsOutsideTheWallAndStartsAgainInside) {
  Finishing run(7);
  run.LayWall(1);
  ASSERT_TRUE(run.WaitFor<s8_Drag2>("planner"));
  run.Press("planner");
  run.MoveTo(run.Pos("cement1"), 3);
  EXPECT_TRUE(host::IsSoundPlaying("soapsound"));
  const float before = Alpha("cement1");
  run.MoveTo(run.Pos("cement2"), 3);  // wall 2 is not open
  EXPECT_FALSE(host::IsSoundPlaying("soapsound"));
  EXPECT_GE(run.LogCount(" Stopping Sound Soap wali 1"), 3);
  EXPECT_EQ(Alpha("cement1"), before) << "no smoothing outside";
  run.MoveTo(run.Pos("cement1"), 1);
  EXPECT_TRUE(host::IsSoundPlaying("soapsound"));
  // Let go: straight back to where the drag started, the hint on the float again.
  run.Release();
  const host::Vec3 cam = host::GetLocalPosition("LumoCamera");
  ExpectAt(run.Pos("planner"), cam.x + 3.58f, cam.y - 1);
  EXPECT_FALSE(host::IsSoundPlaying("soapsound"));
  EXPECT_EQ(Alpha("Arrow2"), 1);
  EXPECT_EQ(Alpha("Arrow"), 0);
  // Progress stays in the coat: a second grab goes on from there.
  run.Press("planner");
  run.MoveTo(run.Pos("cement1"), 1);
  EXPECT_NEAR(Alpha("cement1"), before + 0.005f * 2, 1e-4);
  run.Release();
}

TEST(Plastering, WallAreasExcludeTheirBoundsAndCompareUpperBoundsInDouble) {
  struct Case {
    int wall;
    float x, y;
    bool inside;
  };
  const Case cases[] = {
      {1, -3, 0, true},         {1, -7.5f, 0, false},     {1, 0.05f, 0, false},     {1, -3, -1.75f, false},
      {1, -3, 2.4f, false},     {1, -3, 2.39f, true},     {2, 0.65f, 1, false},     {2, 7.4f, 1, false},
      {2, 3, -1.55f, false},    {2, 3, 4.05f, false},     {2, 3, 4.04f, true},      {3, -6.85f, -3, false},
      {3, 0.81f, -3, false},    {3, -3, -6.15f, false},   {3, -3, -0.75f, false},   {3, -3, -0.76f, true},
      {4, 0.75f, -3, false},    {4, 6.7f, -3, false},     {4, 3, -6.25f, false},
      // A float -1.08 lies just below the double -1.08: inside.
      {4, 3, -1.08f, true},     {4, 3, -1.079f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s8_Drag2::InsideWall(c.wall, {c.x, c.y, 0}), c.inside) << "wall " << c.wall << " (" << c.x << ", "
                                                                        << c.y << ")";
}

TEST(Plastering, FourWallsEndWithNextLoadingThePaintingStage) {
  Finishing run(7);
  for (int w = 1; w <= 4; ++w) {
    run.LayWall(w);
    run.SmoothWall(w);
  }
  EXPECT_EQ(Gm().LayerNum, 20);
  for (int w = 1; w <= 4; ++w) EXPECT_GT(Alpha("cement" + N(w)), 1) << w;
  ASSERT_TRUE(run.Until([&] { return run.LogCount(" Next Button Comes in the Scene 8 ... Plaster wala ") == 1; }, 3));
  EXPECT_TRUE(host::IsSoundPlaying("goodworksound"));
  run.Seconds(1.05);
  EXPECT_TRUE(host::IsSoundPlaying("goodsound"));
  EXPECT_TRUE(host::IsParticlesPlaying("spiral5"));
  run.Seconds(1.1);
  ExpectAt(run.Pos("next"), 8.5f, -4.96f);
  EXPECT_TRUE(run.h().InView(run.Pos("next")));
  run.Tap("next");
  EXPECT_EQ(run.h().sceneIndex(), 8);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// ------------------------------------------------------------------ stage 9

TEST(Painting, HousesAreLiveOnlyOnceTheBarHasArrived) {
  Finishing run(8);
  run.Seconds(1.5);  // the bar is still on its way (0.5 + 0.3 + 1 s)
  EXPECT_FALSE(run.Interactable("house1"));
  EXPECT_FALSE(run.Obj("house1").collider->enabled);
  run.ChooseColour(2);
  ExpectAt(run.Pos("bar"), -1.75f, -1.08f);
  EXPECT_EQ(Gm().ColourNumber, 2);
  EXPECT_EQ(run.LogCount(" Colour Selected is =  2"), 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(run.Interactable("house" + N(i))) << "one choice per visit";
    EXPECT_EQ(Alpha("Arrow" + N(4 + i)), 0);
  }
}

TEST(Painting, TheColourChoiceSwitchesBrushBucketAndCoats) {
  struct Case {
    int num;
    const char* coat;  // prefix of the coats' pictures afterwards
  };
  // Any other number asks for "brush4" and "balti4", which the scene does not
  // have: each is reported and skipped, and the coats keep the scene's pictures.
  const Case cases[] = {{1, "blue"}, {2, "red"}, {3, "pink"}, {4, "blue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("colour " + N(c.num));
    Finishing run(8);
    ASSERT_TRUE(run.Until([&] { return run.Interactable("house1"); }, 3));
    const std::string brush = run.Obj("brush").sprite->picture, balti = run.Obj("balti").sprite->picture;
    auto& stage = host::RequireComponent<scene9>("scene9", "scene9");
    stage.HouseButton(c.num);
    EXPECT_EQ(Gm().ColourNumber, c.num);
    EXPECT_EQ(run.LogCount(" Colour Selected is =  " + N(c.num)), 1);
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(run.Obj("colour" + N(w)).sprite->picture, c.coat + N(w));
    EXPECT_EQ(run.Obj("brush").sprite->picture, c.num <= 3 ? "brush" + N(c.num) : brush);
    EXPECT_EQ(run.Obj("balti").sprite->picture, c.num <= 3 ? "balti" + N(c.num) : balti);
    EXPECT_EQ(run.diags.size(), c.num <= 3 ? 0u : 2u);
  }
}

// A changed scene whose third house gives colour 4: tapping it reports the
// brush and bucket pictures it lacks, and the step carries on as for any
// colour: the hints go, the houses switch off and the bar leaves.
TEST(Painting, AColourPastThreeInAChangedSceneStillEndsTheChoice) {
  const std::string dir = ::testing::TempDir() + "brickling-colour4";
  std::filesystem::create_directories(dir);
  std::ifstream in(frame_test::kScenes + "/scene9.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string three = R"("target": "scene9", "arg": 3})";
  ASSERT_NE(text.find(three), std::string::npos);
  text.replace(text.find(three), three.size(), R"("target": "scene9", "arg": 4})");
  std::ofstream(dir + "/scene9.json") << text;
  host::HostConfig cfg = frame_test::TableOf({"mainmenu.json"});
  cfg.buildTable.push_back(dir + "/scene9.json");
  frame_test::Game run(cfg);
  run.h().LoadNow(0);
  run.Frames(1);  // the adverts exist, as on a real walk
  run.h().LoadNow(1);
  run.Frames(1);  // the stage has started: the houses wait for the bar
  ASSERT_TRUE(run.Until([&] { return run.Interactable("house3"); }, 3));
  run.Tap("house3");
  EXPECT_EQ(Gm().ColourNumber, 4);
  ASSERT_EQ(run.diags.size(), 2u);
  EXPECT_NE(run.diags[0].find("\"brush4\""), std::string::npos) << run.diags[0];
  EXPECT_NE(run.diags[1].find("\"balti4\""), std::string::npos) << run.diags[1];
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(run.Interactable("house" + N(i)));
    EXPECT_EQ(Alpha("Arrow" + N(4 + i)), 0);
  }
  run.Seconds(2);  // 0.5 s, then the bar's 0.3 + 1 s out
  EXPECT_NEAR(run.Pos("bar").x, -20, 1e-3);
}

TEST(Painting, PaintingTakes250StepsAndFinishesOnThe251st) {
  Finishing run(8);
  run.ChooseColour(3);
  run.DipBrush();
  run.WaitBrush();
  EXPECT_TRUE(Gm().p2);
  run.Press("brush");
  run.MoveTo(run.Pos("colour1"), 0);
  long calls = 0;
  while (run.Has<paint_Drag1>("brush") && calls < 400) {
    run.Frames(1);
    ++calls;
  }
  EXPECT_EQ(calls, 251);
  EXPECT_EQ(run.LogCount(" colour  1 dim dim dim "), 250);
  EXPECT_GT(Alpha("colour1"), 1);
  EXPECT_LT(Alpha("colour1"), 1.01f);
  EXPECT_EQ(Alpha("cement1"), 0);
  EXPECT_EQ(Alpha("cement2"), 1);
  EXPECT_FALSE(Gm().p2);
  EXPECT_FALSE(host::IsSoundPlaying("soapsound"));
  EXPECT_TRUE(host::IsSoundPlaying("tasksound"));
  EXPECT_TRUE(host::IsParticlesPlaying("spiral1"));
  EXPECT_EQ(Alpha("Arrow10"), 0);
  run.Release();
}

TEST(Painting, LeavingTheWallDoesNotStopTheSoapSound) {
  Finishing run(8);
  run.ChooseColour(1);
  run.DipBrush();
  run.WaitBrush();
  run.Press("brush");
  run.MoveTo(run.Pos("colour1"), 3);
  EXPECT_TRUE(host::IsSoundPlaying("soapsound"));
  const float painted = Alpha("colour1");
  run.MoveTo(run.Pos("colour1") + host::Vec3{0, 3.5f, 0}, 3);
  EXPECT_TRUE(host::IsSoundPlaying("soapsound"));
  EXPECT_EQ(Alpha("colour1"), painted);
  run.Release();
  EXPECT_FALSE(host::IsSoundPlaying("soapsound"));
}

// The dip hint is placed from the bucket's local position, the dip itself
// tested on its world position. With the bucket under a parent the two differ.
TEST(Painting, DipTestsTheBucketsWorldPositionWhileItsHintUsesTheLocalOne) {
  Finishing run(8);
  run.ChooseColour(1);
  run.WaitBrush();
  host::SetParent("balti", "man");
  const host::Vec3 world = run.Pos("balti");
  const host::Vec3 local = host::GetLocalPosition("balti");
  ASSERT_GT(std::fabs(local.x - world.x), 1);
  run.Press("brush");
  ExpectAt(host::GetPosition("Arrow"), local.x, local.y + 0.5f, 0.25f);
  // On the bucket's local position, read as a world point, nothing happens.
  run.MoveTo({local.x, local.y, 0}, 2);
  EXPECT_TRUE(Gm().p1);
  // On its world position the brush dips at once, still held.
  run.MoveTo(world, 1);
  EXPECT_FALSE(Gm().p1);
  EXPECT_EQ(run.LogCount("BALTIIII  mein   1   debug"), 1);
  EXPECT_FALSE(run.Has<paint_Drag1>("brush"));
  EXPECT_EQ(Alpha("Arrow"), 0);
  run.Release();
}

TEST(Painting, DipHappensOnlyInsideTheBoxRoundTheBucket) {
  Finishing run(8);
  run.ChooseColour(1);
  run.WaitBrush();
  run.Press("brush");
  const host::Vec3 b = run.Pos("balti");
  // The pointer sets the brush's position through a float conversion: aim a
  // little outside and inside the box rather than on its bound exactly.
  for (host::Vec3 off : {host::Vec3{0.52f, 0, 0}, host::Vec3{0, -0.52f, 0}, host::Vec3{-0.52f, 0.3f, 0}}) {
    run.MoveTo(b + off, 1);
    EXPECT_TRUE(Gm().p1) << off.x << ", " << off.y;
  }
  run.MoveTo(b + host::Vec3{0.45f, 0.45f, 0}, 1);
  EXPECT_FALSE(Gm().p1);
  run.Release();
}

// Let go, the brush's hint comes back, except while the last wall is painted.
TEST(Painting, ReleaseShowsTheBrushHintForEveryTaskButTheLast) {
  Finishing run(8);
  run.ChooseColour(1);
  run.WaitBrush();
  bool GameManager::*flags[] = {&GameManager::p1, &GameManager::p2, &GameManager::p3, &GameManager::p4,
                                &GameManager::p5, &GameManager::p6, &GameManager::p7, &GameManager::p8};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("p" + N(k + 1));
    for (auto f : flags) Gm().*f = false;
    Gm().*flags[k] = true;
    run.Press("brush");
    EXPECT_EQ(Alpha("Arrow10"), 0);
    run.Release();
    EXPECT_EQ(Alpha("Arrow10"), k < 7 ? 1 : 0);
    EXPECT_EQ(Alpha("Arrow"), 0);
  }
}

TEST(Painting, FourWallsThenTheToolsDropAwayAndAVideoComesBeforeTheReward) {
  Finishing run(8, true);
  run.ChooseColour(2);
  for (int w = 1; w <= 4; ++w) {
    run.DipBrush();
    run.PaintWall(w);
    EXPECT_EQ(Alpha("cement" + N(w)), 0) << w;
    if (w == 1) {
      ASSERT_TRUE(run.Until([&] { return std::fabs(run.Pos("brush").x + 9.31f) < 1e-3f; }, 2));
      EXPECT_NEAR(run.Pos("brush").y, -2.194f, 1e-3);
    }
  }
  ASSERT_TRUE(run.Until([&] { return run.LogCount(" Next Button Comes in the Scene 9 .... Painting wala  ") == 1; }, 4));
  EXPECT_NEAR(run.Pos("brush").y, -25.194f, 1e-3);
  EXPECT_NEAR(run.Pos("balti").y, -25.1702f, 1e-3);
  run.Seconds(0.9);
  EXPECT_EQ(run.Count("video.show"), 0u);
  EXPECT_FALSE(host::IsSoundPlaying("wellsound"));
  run.Seconds(0.2);
  EXPECT_EQ(run.Count("video.show"), 1u);
  EXPECT_TRUE(host::IsSoundPlaying("wellsound"));
  EXPECT_TRUE(host::IsParticlesPlaying("Line2"));
  run.Seconds(1.1);
  ExpectAt(run.Pos("next"), 7.09f, -4.71f);
  run.Tap("next");
  EXPECT_EQ(run.h().sceneIndex(), 9);
  EXPECT_EQ(Gm().ColourNumber, 2) << "kept for the later stages";
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

}  // namespace
