/*
 * Runs a painting stage in two parts: a colour choice, then the same dip-and-paint cycle at four
 * walls. The bar slides in, a house button stores the colour and swaps the pictures, and the bar's
 * exit starts the first camera pan. From there each tween names the next step, taken from the
 * wall's table row. The chain pauses twice per wall, after addDip and after addPaint attach the
 * brush drag, and goes on from brushBackFromDip and brushBackPainted. The chosen colour stays in
 * GameManager, where the fitting stages read it to pick a house.
 */
#include "game/stages/finishing/scene9.h"

#include <string>

#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"
#include "game/stages/finishing/paint_Drag1.h"

namespace {
game::RegisterStage<scene9> reg("scene9", scene9::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 9 .... Painting wala  ",
    .next = {7.09f, -4.71f}, .rewardSound = "wellsound", .rewardParticles = "Line2"};

using host::Ease;

constexpr const char* kHouses[] = {"house1", "house2", "house3"};
constexpr const char* kHouseHints[] = {"Arrow5", "Arrow6", "Arrow7"};
constexpr const char* kCoats[] = {"colour1", "colour2", "colour3", "colour4"};
// The paint coats' picture prefix by colour number 1, 2, 3.
constexpr const char* kColours[] = {"blue", "red", "pink"};

struct Wall {
  float camX, camY;
  // Each wall has two flags of its own, one raised for the dip and one for the painting. Row w
  // uses p(2w + 1) and p(2w + 2), so the third wall, w = 2, has p5 and p6.
  bool GameManager::*dip;
  bool GameManager::*paint;
  const char* rewardSound;
  const char* rewardParticles;
  const char* baltiIn;
  const char* brushIn;
  const char* addDip;
  const char* addPaint;
  const char* after;  // once the brush has gone on
};

// Filled by position, so the order must follow the fields of Wall. Doubled digits mark the
// painting half: addDrag3 starts the third wall's dip and addDrag33 its painting. Only the last
// row leaves the camera loop, through baltiOut.
constexpr Wall kWalls[] = {
    {-2.4f, 1.85f, &GameManager::p1, &GameManager::p2, "tasksound", "spiral1", "baltiIn1", "brushIn1", "addDrag1",
     "addDrag11", "CameraMove2"},
    {5.25f, 2.15f, &GameManager::p3, &GameManager::p4, "awesomesound", "spiral2", "baltiIn2", "brushIn2", "addDrag2",
     "addDrag22", "CameraMove3"},
    {-2, -2.95f, &GameManager::p5, &GameManager::p6, "coolsound", "spiral1", "baltiIn3", "brushIn3", "addDrag3",
     "addDrag33", "CameraMove4"},
    {5.1f, -2.95f, &GameManager::p7, &GameManager::p8, "supersound", "spiral2", "baltiIn4", "brushIn4", "addDrag4",
     "addDrag44", "baltiOut"},
};

host::Vec3 Cam() { return host::GetLocalPosition("LumoCamera"); }

void Show(const char* name, bool on) { host::SetSpriteColor(name, 1, 1, 1, on ? 1.0f : 0.0f); }

// One of the colour choice's pictures. One the object's collection lacks (a
// changed scene's colour number past 3) is reported and skipped, so the choice
// still hides the hints, turns the houses off and sends the bar out.
void Choose(const char* object, const std::string& picture) {
  // Each picture has a guard of its own, so a failure on the brush does not keep the bucket or the
  // coats from changing.
  host::Guard("HouseButton", [&] { host::SetSprite(object, picture); });
}

// Button and collider are switched together, so a house is either fully open to taps or fully
// closed.
void SwitchHouses(bool on) {
  for (const char* h : kHouses) {
    host::EnableButton(h, on);
    host::EnableCollider(h, on);
  }
}
}  // namespace

scene9::scene9() : StageScript(kEnding) {}

void scene9::Describe(host::KindBuilder<scene9>& k) {
  k.Method("BarIn", &scene9::BarIn)
      .Method("BarBtnTrue", &scene9::BarBtnTrue)
      .Method("HouseButton", &scene9::HouseButton)
      .Method("BarOut", &scene9::BarOut)
      .Method("CameraMove1", &scene9::CameraMove1)
      .Method("CameraMove2", &scene9::CameraMove2)
      .Method("CameraMove3", &scene9::CameraMove3)
      .Method("CameraMove4", &scene9::CameraMove4)
      .Method("baltiIn1", &scene9::baltiIn1)
      .Method("baltiIn2", &scene9::baltiIn2)
      .Method("baltiIn3", &scene9::baltiIn3)
      .Method("baltiIn4", &scene9::baltiIn4)
      .Method("brushIn1", &scene9::brushIn1)
      .Method("brushIn2", &scene9::brushIn2)
      .Method("brushIn3", &scene9::brushIn3)
      .Method("brushIn4", &scene9::brushIn4)
      .Method("addDrag1", &scene9::addDrag1)
      .Method("addDrag2", &scene9::addDrag2)
      .Method("addDrag3", &scene9::addDrag3)
      .Method("addDrag4", &scene9::addDrag4)
      .Method("brushBack1", &scene9::brushBack1)
      .Method("brushBack2", &scene9::brushBack2)
      .Method("brushBack3", &scene9::brushBack3)
      .Method("brushBack4", &scene9::brushBack4)
      .Method("addDrag11", &scene9::addDrag11)
      .Method("addDrag22", &scene9::addDrag22)
      .Method("addDrag33", &scene9::addDrag33)
      .Method("addDrag44", &scene9::addDrag44)
      .Method("brushBack11", &scene9::brushBack11)
      .Method("brushBack22", &scene9::brushBack22)
      .Method("brushBack33", &scene9::brushBack33)
      .Method("brushBack44", &scene9::brushBack44)
      .Method("baltiOut", &scene9::baltiOut);
}

void scene9::Start() {
  SwitchHouses(false);
  Schedule("BarIn", 0.5f);
}

// The houses are enabled by the step that follows this tween, so no colour can be picked while the
// bar is still sliding in.
void scene9::BarIn() {
  Move("bar", {.x = -1.75f, .y = -1.08f}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = "BarBtnTrue"});
}

void scene9::BarBtnTrue() {
  for (const char* a : kHouseHints) Show(a, true);
  SwitchHouses(true);
}

// Stores the number as given, without clamping it. For num = 2 the brush takes brush2 and the
// bucket balti2.
void scene9::HouseButton(int num) {
  GameManager* gm = GameManager::Instance();
  gm->ColourNumber = num;
  host::Log(" Colour Selected is =  " + std::to_string(gm->ColourNumber));
  const std::string n = std::to_string(gm->ColourNumber);
  Choose("brush", "brush" + n);
  Choose("balti", "balti" + n);
  // Keeps the index inside kColours: 2 gives "red", so colour1 to colour4 take red1 to red4. Any
  // other number leaves the coats with the pictures they had.
  if (gm->ColourNumber >= 1 && gm->ColourNumber <= 3) {
    const std::string colour = kColours[gm->ColourNumber - 1];
    for (int i = 0; i < 4; ++i) Choose(kCoats[i], colour + std::to_string(i + 1));
  }
  for (const char* a : kHouseHints) Show(a, false);
  // Closes the houses before the bar leaves; a second tap in that time would schedule BarOut again
  // and start a second chain of steps.
  SwitchHouses(false);
  Schedule("BarOut", 0.5f);
}

void scene9::BarOut() { Move("bar", {.x = -20}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = "CameraMove1"}); }

// The bucket's step hangs on the end of the pan, not on a timer, so Cam() gives the settled view
// when baltiIn reads it, even if the pan's length changes.
void scene9::CameraMove(int w) {
  const Wall& wall = kWalls[w];
  Move("LumoCamera", {.x = wall.camX, .y = wall.camY}, {.t = 1.5f, .d = 0, .ease = Ease::Linear, .then = wall.baltiIn});
}

// The bucket stays out between walls and is simply moved to the new view. For the second wall,
// centred on (5.25, 2.15), it lands at (8.83, -0.35).
void scene9::baltiIn(int w) {
  const host::Vec3 c = Cam();
  Move("balti", {.x = c.x + 3.58f, .y = c.y - 2.5f}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = kWalls[w].brushIn});
}

void scene9::brushIn(int w) {
  const host::Vec3 c = Cam();
  Move("brush", {.x = c.x + 3.58f, .y = c.y - 1}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = kWalls[w].addDip});
}

// Attaches the same drag kind as addPaint; what sets the two halves apart is the flag raised here,
// dip rather than paint.
void scene9::addDip(int w) {
  Show("Arrow10", true);
  host::AttachComponent<paint_Drag1>("brush");
  GameManager::Instance()->*kWalls[w].dip = true;
}

// Brings the brush back to its waiting spot before addPaint attaches the drag for the second half
// of the wall.
void scene9::brushBackFromDip(int w) {
  const host::Vec3 c = Cam();
  Move("brush", {.x = c.x + 3.58f, .y = c.y - 1}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = kWalls[w].addPaint});
}

void scene9::addPaint(int w) {
  Show("Arrow10", true);
  host::AttachComponent<paint_Drag1>("brush");
  GameManager::Instance()->*kWalls[w].paint = true;
}

// Ends a wall: the reward plays, then the brush moves and the row's after step runs.
void scene9::brushBackPainted(int w) {
  const Wall& wall = kWalls[w];
  host::PlaySound(wall.rewardSound);
  host::PlayParticles(wall.rewardParticles);
  // Shared by all three branches, so wherever the brush goes, the end of its tween still starts
  // the next step.
  const host::TweenOpts o{.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = wall.after};
  if (w == 0) {
    Move("brush", {.x = -9.31f, .y = -2.194f}, o);
  } else if (w == 3) {
    Move("brush", {.y = -25.194f}, o);
  } else {
    // The middle walls park the brush at the spot beside the current view, since the camera has
    // not moved yet; brushIn fetches it to the next wall after the pan.
    const host::Vec3 c = Cam();
    Move("brush", {.x = c.x + 3.58f, .y = c.y - 1}, o);
  }
}

// Reached only from the fourth wall, once the brush has dropped away; its end starts the ending
// through Step20.
void scene9::baltiOut() { Move("balti", {.y = -25.1702f}, {.t = 1, .d = 0.3f, .ease = Ease::Linear, .then = "Step20"}); }

// These wrappers turn a step name into a row: the digit n, single or doubled, passes n - 1, so
// brushBack33 runs brushBackPainted(2).
void scene9::CameraMove1() { CameraMove(0); }
void scene9::CameraMove2() { CameraMove(1); }
void scene9::CameraMove3() { CameraMove(2); }
void scene9::CameraMove4() { CameraMove(3); }
void scene9::baltiIn1() { baltiIn(0); }
void scene9::baltiIn2() { baltiIn(1); }
void scene9::baltiIn3() { baltiIn(2); }
void scene9::baltiIn4() { baltiIn(3); }
void scene9::brushIn1() { brushIn(0); }
void scene9::brushIn2() { brushIn(1); }
void scene9::brushIn3() { brushIn(2); }
void scene9::brushIn4() { brushIn(3); }
void scene9::addDrag1() { addDip(0); }
void scene9::addDrag2() { addDip(1); }
void scene9::addDrag3() { addDip(2); }
void scene9::addDrag4() { addDip(3); }
void scene9::brushBack1() { brushBackFromDip(0); }
void scene9::brushBack2() { brushBackFromDip(1); }
void scene9::brushBack3() { brushBackFromDip(2); }
void scene9::brushBack4() { brushBackFromDip(3); }
void scene9::addDrag11() { addPaint(0); }
void scene9::addDrag22() { addPaint(1); }
void scene9::addDrag33() { addPaint(2); }
void scene9::addDrag44() { addPaint(3); }
void scene9::brushBack11() { brushBackPainted(0); }
void scene9::brushBack22() { brushBackPainted(1); }
void scene9::brushBack33() { brushBackPainted(2); }
void scene9::brushBack44() { brushBackPainted(3); }

// Asks for the advert first and then hands on to the base step, without which the base class's
// part of the ending would not run.
void scene9::next1() {
  VoAdsManager::ShowVideoAd();
  StageScript::next1();
}
