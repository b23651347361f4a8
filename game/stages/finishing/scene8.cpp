/*
 * Runs a wall-plastering stage as a chain of named steps, each started by the tween or timer of
 * the step before. One table row per wall supplies the camera position, the patch range, the
 * GameManager members and the next step names, so one set of functions serves all four walls. At a
 * wall the chain loops over balti and kaandi until the patches run out, then sends both away and
 * brings in planner. It pauses where a drag component is attached and goes on from BaltiBackTo or
 * PlannerOut. The patch count runs on from wall to wall, so the walls must run in table order.
 */
#include "game/stages/finishing/scene8.h"

#include <string>

#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"
#include "game/stages/finishing/s8_Drag1.h"
#include "game/stages/finishing/s8_Drag2.h"

namespace {
game::RegisterStage<scene8> reg("scene8", scene8::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 8 ... Plaster wala ",
    .next = {8.5f, -4.96f}, .rewardSound = "goodsound", .rewardParticles = "spiral5"};

using host::Ease;

// Equals lastPatch in the final row of kWalls; Start switches off this many colliders, so the two
// have to change together.
constexpr int kPatches = 20;

// What differs from wall to wall; the steps are the same.
struct Wall {
  float camX, camY;  // where the camera pans to
  // Numbered across the whole stage, because counter is not reset between walls: with 4, 8, 14 and
  // 20 the third wall takes patches 9 to 14.
  int lastPatch;
  // A pointer to member, so each row picks its own GameManager field for the shared code to write:
  // for w = 1, gm->*wall.counter is LayerNum2.
  int GameManager::*counter;  // the open patch while this wall is plastered
  bool GameManager::*flag;    // open for smoothing
  const char* rewardSound;
  const char* rewardParticles;
  // Step names, so each tween and schedule names the next step of its own wall.
  const char* baltiIn;
  const char* kaandiIn;
  const char* kaandiDrag;
  const char* baltiOut;
  const char* kaandiOut;
  const char* plannerIn;
  const char* plannerDrag;
  const char* after;  // once the float has left
};

// Rows are filled by position and ten of the fields are plain strings, so two swapped names still
// compile but send the chain to the wrong step. Each step name must match one published in
// Describe; Step20, in the last row, leads into the stage's ending instead.
constexpr Wall kWalls[] = {
    {-2.61f, 0.24f, 4, &GameManager::LayerNum1, &GameManager::p1, "bestsound", "spiral2", "BaltiIn1", "kaandiIn1",
     "kaandiDrag1", "BaltiOut", "kaandiOut", "PlannerIn1", "PlannerDrag1", "CameraMove2"},
    {5.45f, 1.9f, 8, &GameManager::LayerNum2, &GameManager::p2, "niceworksound", "spiral4", "BaltiIn2", "kaandiIn2",
     "kaandiDrag2", "BaltiOut2", "kaandiOut2", "PlannerIn2", "PlannerDrag2", "CameraMove3"},
    {-1.85f, -2.95f, 14, &GameManager::LayerNum3, &GameManager::p3, "awesomesound", "spiral3", "BaltiIn3",
     "kaandiIn3", "kaandiDrag3", "BaltiOut3", "kaandiOut3", "PlannerIn3", "PlannerDrag3", "CameraMove4"},
    {5.25f, -2.95f, 20, &GameManager::LayerNum4, &GameManager::p4, "goodworksound", "spiral2", "BaltiIn4",
     "kaandiIn4", "kaandiDrag4", "BaltiOut4", "kaandiOut4", "PlannerIn4", "PlannerDrag4", "Step20"},
};

// The view's centre, read when the step runs.
host::Vec3 Cam() { return host::GetLocalPosition("LumoCamera"); }

void Show(const char* name, bool on) { host::SetSpriteColor(name, 1, 1, 1, on ? 1.0f : 0.0f); }
}  // namespace

scene8::scene8() : StageScript(kEnding) {}

// Tweens and timers find their next step by these strings. A step name carries no wall index, so
// every step is published once per wall, through a wrapper that fixes w.
void scene8::Describe(host::KindBuilder<scene8>& k) {
  k.Field("counter", &scene8::counter)
      .Method("CameraMove1", &scene8::CameraMove1)
      .Method("CameraMove2", &scene8::CameraMove2)
      .Method("CameraMove3", &scene8::CameraMove3)
      .Method("CameraMove4", &scene8::CameraMove4)
      .Method("BaltiIn1", &scene8::BaltiIn1)
      .Method("BaltiIn2", &scene8::BaltiIn2)
      .Method("BaltiIn3", &scene8::BaltiIn3)
      .Method("BaltiIn4", &scene8::BaltiIn4)
      .Method("kaandiIn1", &scene8::kaandiIn1)
      .Method("kaandiIn2", &scene8::kaandiIn2)
      .Method("kaandiIn3", &scene8::kaandiIn3)
      .Method("kaandiIn4", &scene8::kaandiIn4)
      .Method("kaandiDrag1", &scene8::kaandiDrag1)
      .Method("kaandiDrag2", &scene8::kaandiDrag2)
      .Method("kaandiDrag3", &scene8::kaandiDrag3)
      .Method("kaandiDrag4", &scene8::kaandiDrag4)
      .Method("BaltiBack", &scene8::BaltiBack)
      .Method("BaltiBack2", &scene8::BaltiBack2)
      .Method("BaltiBack3", &scene8::BaltiBack3)
      .Method("BaltiBack4", &scene8::BaltiBack4)
      .Method("BaltiOut", &scene8::BaltiOut)
      .Method("BaltiOut2", &scene8::BaltiOut2)
      .Method("BaltiOut3", &scene8::BaltiOut3)
      .Method("BaltiOut4", &scene8::BaltiOut4)
      .Method("kaandiOut", &scene8::kaandiOut)
      .Method("kaandiOut2", &scene8::kaandiOut2)
      .Method("kaandiOut3", &scene8::kaandiOut3)
      .Method("kaandiOut4", &scene8::kaandiOut4)
      .Method("PlannerIn1", &scene8::PlannerIn1)
      .Method("PlannerIn2", &scene8::PlannerIn2)
      .Method("PlannerIn3", &scene8::PlannerIn3)
      .Method("PlannerIn4", &scene8::PlannerIn4)
      .Method("PlannerDrag1", &scene8::PlannerDrag1)
      .Method("PlannerDrag2", &scene8::PlannerDrag2)
      .Method("PlannerDrag3", &scene8::PlannerDrag3)
      .Method("PlannerDrag4", &scene8::PlannerDrag4)
      .Method("PlannerOut1", &scene8::PlannerOut1)
      .Method("PlannerOut2", &scene8::PlannerOut2)
      .Method("PlannerOut3", &scene8::PlannerOut3)
      .Method("PlannerOut4", &scene8::PlannerOut4);
}

void scene8::Start() {
  VoAdsManager::HideBanner();
  counter = 0;
  GameManager* gm = GameManager::Instance();
  gm->LayerNum1 = gm->LayerNum2 = gm->LayerNum3 = gm->LayerNum4 = 0;
  // Patch names count from 1 and the bound is inclusive, so Layer1 to Layer20 all start with their
  // colliders off.
  for (int i = 1; i <= kPatches; ++i) host::EnableCollider("Layer" + std::to_string(i), false);
  Schedule("CameraMove1", 0.5f);
}

void scene8::CameraMove(int w) {
  const Wall& wall = kWalls[w];
  // The camera tween ends after 1.3 s, so the tools come in at the new view.
  Schedule(wall.baltiIn, 2);
  // BaltiIn places the bucket relative to the camera, so its timer must outlast this pan. At 2 s
  // against 1.3 s there is 0.7 s to spare; a longer pan needs a longer timer.
  Move("LumoCamera", {.x = wall.camX, .y = wall.camY}, {.t = 1, .d = 0.3f, .ease = Ease::Linear});
}

// Head of the patch loop, entered once when the wall comes into view and again after each
// BaltiBackTo. It opens the next patch by publishing its number in the wall's own GameManager
// field and in LayerNum, or ends the loop when the wall has no patch left.
void scene8::BaltiIn(int w) {
  const Wall& wall = kWalls[w];
  GameManager* gm = GameManager::Instance();
  counter += 1;
  gm->*wall.counter = counter;
  gm->LayerNum = counter;
  // On the first wall the fifth call makes counter 5, past lastPatch 4. Stepping back to 4 lets
  // the second wall's first call open patch 5; without it patch 5 would be skipped. The wall's own
  // field goes to 0, while LayerNum stays at the last patch.
  if (counter > wall.lastPatch) {
    // Every patch of this wall is laid.
    counter -= 1;
    gm->*wall.counter = 0;
    gm->LayerNum = counter;
    Schedule(wall.baltiOut, 1);
    return;
  }
  host::EnableCollider("bLayer", true);
  const host::Vec3 c = Cam();
  // Offsets are from the view's centre: at the first wall (-2.61, 0.24) the bucket goes to (0.97,
  // -2.26). On later rounds it already stands there, but the tween still has to run because its
  // end starts kaandiIn.
  Move("balti", {.x = c.x + 3.58f, .y = c.y - 2.5f}, {.t = 0.25f, .d = 0.1f, .ease = Ease::Linear, .then = wall.kaandiIn});
}

void scene8::kaandiIn(int w) {
  const host::Vec3 c = Cam();
  Move("kaandi", {.x = c.x + 3.58f, .y = c.y - 1}, {.t = 0.25f, .d = 0.1f, .ease = Ease::Linear});
  // The moment that tween ends.
  Schedule(kWalls[w].kaandiDrag, 0.35f);
}

// The step chain stops here while the trowel can be dragged; BaltiBackTo picks it up again. The
// wall index is unused because hint and drag kind are the same at every wall.
void scene8::kaandiDrag(int) {
  Show("Arrow1", true);
  host::AttachComponent<s8_Drag1>("kaandi");
}

// Returns the trowel to the spot kaandiIn uses, then re-enters BaltiIn, which decides between
// another patch and the end of the wall.
void scene8::BaltiBackTo(int w) {
  const host::Vec3 c = Cam();
  Move("kaandi", {.x = c.x + 3.58f, .y = c.y - 1}, {.t = 0.25f, .d = 0.1f, .ease = Ease::Linear, .then = kWalls[w].baltiIn});
}

void scene8::BaltiOutOf(int w) {
  Move("balti", {.x = 13.65f, .y = -1.05f}, {.t = 0.5f, .d = 0.3f, .ease = Ease::Linear, .then = kWalls[w].kaandiOut});
}

// The trowel needs 0.8 s to leave (0.3 delay and 0.5 flight), so the 1 s timer brings the float in
// only after it has gone.
void scene8::kaandiOutOf(int w) {
  Show("Arrow1", false);
  Move("kaandi", {.x = 18.5f, .y = 12}, {.t = 0.5f, .d = 0.3f, .ease = Ease::Linear});
  Schedule(kWalls[w].plannerIn, 1);
}

void scene8::PlannerIn(int w) {
  const host::Vec3 c = Cam();
  Move("planner", {.x = c.x + 3.58f, .y = c.y - 1}, {.t = 0.25f, .d = 0.1f, .ease = Ease::Linear, .then = kWalls[w].plannerDrag});
}

// Raises this wall's own flag, p1 to p4, once the drag is attached. No timer or tween follows;
// PlannerOut carries the stage on.
void scene8::PlannerDrag(int w) {
  Show("Arrow2", true);
  host::AttachComponent<s8_Drag2>("planner");
  GameManager::Instance()->*kWalls[w].flag = true;
}

// The wall's reward starts before the float moves off. The end of that tween pans to the next
// wall, or runs Step20 after the fourth.
void scene8::PlannerOut(int w) {
  const Wall& wall = kWalls[w];
  host::PlaySound(wall.rewardSound);
  host::PlayParticles(wall.rewardParticles);
  Move("planner", {.x = 13.65f, .y = -1.05f}, {.t = 0.5f, .d = 0.3f, .ease = Ease::Linear, .then = wall.after});
}

// In these wrappers suffix n passes row n - 1; BaltiBack, BaltiOut and kaandiOut have no suffix
// and mean the first wall, row 0.
void scene8::CameraMove1() { CameraMove(0); }
void scene8::CameraMove2() { CameraMove(1); }
void scene8::CameraMove3() { CameraMove(2); }
void scene8::CameraMove4() { CameraMove(3); }
void scene8::BaltiIn1() { BaltiIn(0); }
void scene8::BaltiIn2() { BaltiIn(1); }
void scene8::BaltiIn3() { BaltiIn(2); }
void scene8::BaltiIn4() { BaltiIn(3); }
void scene8::kaandiIn1() { kaandiIn(0); }
void scene8::kaandiIn2() { kaandiIn(1); }
void scene8::kaandiIn3() { kaandiIn(2); }
void scene8::kaandiIn4() { kaandiIn(3); }
void scene8::kaandiDrag1() { kaandiDrag(0); }
void scene8::kaandiDrag2() { kaandiDrag(1); }
void scene8::kaandiDrag3() { kaandiDrag(2); }
void scene8::kaandiDrag4() { kaandiDrag(3); }
void scene8::BaltiBack() { BaltiBackTo(0); }
void scene8::BaltiBack2() { BaltiBackTo(1); }
void scene8::BaltiBack3() { BaltiBackTo(2); }
void scene8::BaltiBack4() { BaltiBackTo(3); }
void scene8::BaltiOut() { BaltiOutOf(0); }
void scene8::BaltiOut2() { BaltiOutOf(1); }
void scene8::BaltiOut3() { BaltiOutOf(2); }
void scene8::BaltiOut4() { BaltiOutOf(3); }
void scene8::kaandiOut() { kaandiOutOf(0); }
void scene8::kaandiOut2() { kaandiOutOf(1); }
void scene8::kaandiOut3() { kaandiOutOf(2); }
void scene8::kaandiOut4() { kaandiOutOf(3); }
void scene8::PlannerIn1() { PlannerIn(0); }
void scene8::PlannerIn2() { PlannerIn(1); }
void scene8::PlannerIn3() { PlannerIn(2); }
void scene8::PlannerIn4() { PlannerIn(3); }
void scene8::PlannerDrag1() { PlannerDrag(0); }
void scene8::PlannerDrag2() { PlannerDrag(1); }
void scene8::PlannerDrag3() { PlannerDrag(2); }
void scene8::PlannerDrag4() { PlannerDrag(3); }
void scene8::PlannerOut1() { PlannerOut(0); }
void scene8::PlannerOut2() { PlannerOut(1); }
void scene8::PlannerOut3() { PlannerOut(2); }
void scene8::PlannerOut4() { PlannerOut(3); }
