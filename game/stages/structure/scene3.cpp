/*
 * Drives the foundation stage as one long chain in which each step starts a tween or a timer that
 * names the next. The truck drives in and waits for a tap, the three ingredients run through the
 * same four helpers from one table, and then a loop counted by GameManager's PillarNumber pours
 * the layers. Resume1 and Pause1 bracket each drive, since the truck, its tyres and its sound have
 * to start and stop together. The last drive ends in Step20, which halts the truck before the
 * shared ending runs.
 */
#include "game/stages/structure/scene3.h"

#include <string>

#include "game/shell/GameManager.h"
#include "game/stages/structure/s3_Drag1.h"

namespace {
game::RegisterStage<scene3> reg("scene3", scene3::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 3 ... Cement  Mixture ",
    .next = {8.6f, -2.4f}, .rewardSound = "nicesound", .rewardParticles = "spiral5"};

using host::Ease;
using host::Loop;

// One row per ingredient. The method fields are step names as text, so each has to match a name
// published in Describe or the chain stops there.
struct Ingredient {
  const char* object;
  const char* hint;
  float tipAngle;
  const char* pourMethod;  // completion of the tip
  const char* pouring;     // particles while it pours
  const char* uprightMethod;
  const char* sound;
  const char* burst;
  const char* outMethod;  // completion of the upright turn
  const char* nextMethod;  // completion of the way out
};

// The order is fixed: Tip, Pour, Upright and Out take the row number, 0 to 2. The last column
// links the rows: cement leads to addDrag2, sand to addDrag3, and water leaves the ingredients for
// CameraMove2.
constexpr Ingredient kIngredients[] = {
    {"cement", "Arrow1", -40, "CementParticlesPlay", "cementP", "CementSeedha", "supersound", "Hit3", "CementOut",
     "addDrag2"},
    {"sand", "Arrow2", -70, "SandParticlesPlay", "sandP", "SandSeedha", "goodworksound", "Hit4", "SandOut", "addDrag3"},
    {"water", "Arrow3", -70, "WaterParticlesPlay", "waterP", "WaterSeedha", "bestsound", "Hit5", "WaterOut",
     "CameraMove2"},
};

constexpr const char* kTruckParts[] = {"tyre1", "tyre2", "tyre3", "tyre4", "truck1"};
constexpr float kRoadY = -0.582f;

void Show(const char* name, bool on) { host::SetSpriteColor(name, 1, 1, 1, on ? 1.0f : 0.0f); }
// Button and collider are switched as a pair, so a control that is off neither acts as a button
// nor catches the pointer.
void SwitchControl(const char* name, bool on) {
  host::EnableButton(name, on);
  host::EnableCollider(name, on);
}
}  // namespace

scene3::scene3() : StageScript(kEnding) {}

void scene3::Describe(host::KindBuilder<scene3>& k) {
  k.Method("CameraMove1", &scene3::CameraMove1)
      .Method("TruckIn1", &scene3::TruckIn1)
      .Method("Right1True", &scene3::Right1True)
      .Method("RightButton1", &scene3::RightButton1)
      .Method("Right1False", &scene3::Right1False)
      .Method("addDrag1", &scene3::addDrag1)
      .Method("CementRotate", &scene3::CementRotate)
      .Method("CementParticlesPlay", &scene3::CementParticlesPlay)
      .Method("CementSeedha", &scene3::CementSeedha)
      .Method("CementOut", &scene3::CementOut)
      .Method("addDrag2", &scene3::addDrag2)
      .Method("SandRotate", &scene3::SandRotate)
      .Method("SandParticlesPlay", &scene3::SandParticlesPlay)
      .Method("SandSeedha", &scene3::SandSeedha)
      .Method("SandOut", &scene3::SandOut)
      .Method("addDrag3", &scene3::addDrag3)
      .Method("WaterRotate", &scene3::WaterRotate)
      .Method("WaterParticlesPlay", &scene3::WaterParticlesPlay)
      .Method("WaterSeedha", &scene3::WaterSeedha)
      .Method("WaterOut", &scene3::WaterOut)
      .Method("CameraMove2", &scene3::CameraMove2)
      .Method("TruckIn2", &scene3::TruckIn2)
      .Method("CementButtonTrue", &scene3::CementButtonTrue)
      .Method("CementButton", &scene3::CementButton)
      .Method("LayerScale", &scene3::LayerScale)
      .Method("Check", &scene3::Check)
      .Method("TruckOut", &scene3::TruckOut)
      .Method("Stop1", &scene3::Stop1)
      .Method("Resume1", &scene3::Resume1)
      .Method("Pause1", &scene3::Pause1)
      .Method("TyreRotate", &scene3::TyreRotate);
}

void scene3::Start() {
  SwitchControl("right1", false);
  SwitchControl("right2", false);
  SwitchControl("CementButton", false);
  // The counter lives in GameManager, not in this stage, so it is cleared here before TruckIn2
  // starts counting from it.
  GameManager::Instance()->PillarNumber = 0;
  Schedule("CameraMove1", 0.5f);
}

void scene3::CameraMove1() {
  Move("LumoCamera", {.x = -4.8f, .y = 0}, {.t = 1.5f, .d = 0, .ease = Ease::Linear, .then = "TruckIn1"});
}

void scene3::TruckIn1() {
  Resume1();
  // Drives are given a speed instead of a time, so the truck keeps one pace over stretches of
  // different length; the arrival step follows from the move's end, not from a timer.
  Move("truck1", {.x = -10.8f, .y = kRoadY}, {.speed = 2, .ease = Ease::Linear, .then = "Right1True"});
  TyreRotate();
}

void scene3::Right1True() {
  Pause1();
  Show("Arrow11", true);
  Show("right1", true);
  SwitchControl("right1", true);
}

void scene3::RightButton1() {
  Resume1();
  Show("Arrow11", false);
  Move("truck1", {.x = -2.92f, .y = kRoadY}, {.speed = 2, .ease = Ease::Linear, .then = "Right1False"});
  TyreRotate();
}

void scene3::Right1False() {
  Pause1();
  Show("Arrow11", false);
  Show("right1", false);
  SwitchControl("right1", false);
  Schedule("addDrag1", 0.5f);
}

// ------------------------------------------------------------ the ingredients

void scene3::addDrag1() {
  Show("Arrow1", true);
  // The drag is attached only when the ingredient's turn comes, which keeps the order cement,
  // sand, water. Its drop leads on to the ingredient's Rotate step.
  host::AttachComponent<s3_Drag1>("cement");
}
void scene3::addDrag2() {
  Show("Arrow2", true);
  host::AttachComponent<s3_Drag1>("sand");
}
void scene3::addDrag3() {
  Show("Arrow3", true);
  host::AttachComponent<s3_Drag1>("water");
}

// First of four helpers that end by naming the next step from the table. For cement: a tilt to -40
// degrees in 1 second, CementParticlesPlay pours for 1.5 seconds, CementSeedha turns it back in 1
// second, and CementOut slides it away to x -15 before addDrag2.
void scene3::Tip(int i) {
  const Ingredient& g = kIngredients[i];
  Rotate(g.object, {.z = g.tipAngle}, {.t = 1, .d = 0.1f, .ease = Ease::Linear, .then = g.pourMethod});
}
void scene3::Pour(int i) {
  const Ingredient& g = kIngredients[i];
  host::PlayParticles(g.pouring);
  Schedule(g.uprightMethod, 1.5f);
}
void scene3::Upright(int i) {
  const Ingredient& g = kIngredients[i];
  host::PlaySound(g.sound);
  host::PlayParticles(g.burst);
  // The pouring particles run until stopped here, so the length of the pour is the 1.5 second
  // timer set in Pour.
  host::StopParticles(g.pouring);
  Rotate(g.object, {.z = 0}, {.t = 1, .d = 0.1f, .ease = Ease::Linear, .then = g.outMethod});
}
void scene3::Out(int i) {
  const Ingredient& g = kIngredients[i];
  Move(g.object, {.x = -15}, {.t = 1, .ease = Ease::Linear, .then = g.nextMethod});
}

// Steps are published under plain names and called without a row number, so each ingredient gets
// its own thin method that supplies it.
void scene3::CementRotate() { Tip(0); }
void scene3::CementParticlesPlay() { Pour(0); }
void scene3::CementSeedha() { Upright(0); }
void scene3::CementOut() { Out(0); }
void scene3::SandRotate() { Tip(1); }
void scene3::SandParticlesPlay() { Pour(1); }
void scene3::SandSeedha() { Upright(1); }
void scene3::SandOut() { Out(1); }
void scene3::WaterRotate() { Tip(2); }
void scene3::WaterParticlesPlay() { Pour(2); }
void scene3::WaterSeedha() { Upright(2); }
void scene3::WaterOut() { Out(2); }

// ---------------------------------------------------------- the three layers

void scene3::CameraMove2() {
  Move("LumoCamera", {.x = 4.8f, .y = 0}, {.t = 1.5f, .d = 0, .ease = Ease::Linear, .then = "TruckIn2"});
}

void scene3::TruckIn2() {
  GameManager* gm = GameManager::Instance();
  // Raised on entry, so the number names the layer about to be poured: 1 stops at x 5.85, 2 at 8.7
  // and 3 at 11.4. The range check below keeps the index number - 1 inside the table.
  gm->PillarNumber += 1;
  Resume1();
  static constexpr float kStops[] = {5.85f, 8.7f, 11.4f};
  if (gm->PillarNumber >= 1 && gm->PillarNumber <= 3)
    Move("truck1", {.x = kStops[gm->PillarNumber - 1], .y = kRoadY},
         {.speed = 2, .ease = Ease::Linear, .then = "CementButtonTrue"});
  TyreRotate();
}

void scene3::CementButtonTrue() {
  Pause1();
  Show("Arrow12", true);
  Show("CementButton", true);
  SwitchControl("CementButton", true);
}

void scene3::CementButton() {
  Show("Arrow12", false);
  Show("CementButton", false);
  // The control goes off before the half-second wait, so a second tap cannot schedule another pour
  // of the same layer.
  SwitchControl("CementButton", false);
  Schedule("LayerScale", 0.5f);
}

void scene3::LayerScale() {
  host::PlayParticles("cementP2");
  const std::string layer = "Layer" + std::to_string(GameManager::Instance()->PillarNumber);
  Scale(layer, {.x = 1, .y = 1}, {.t = 3, .ease = Ease::Linear});
  // A tenth of a second longer than the 3 second scaling, so the layer has its full size before
  // the particles stop and the truck moves on.
  Schedule("Check", 3.1f);
}

void scene3::Check() {
  host::PlaySound("tasksound1");
  host::PlayParticles("spiral2");
  host::StopParticles("cementP2");
  GameManager* gm = GameManager::Instance();
  // Layers 1 and 2 go back to TruckIn2, which raises the number; after layer 3 it returns to 0 and
  // the truck leaves.
  if (gm->PillarNumber < 3) {
    Schedule("TruckIn2", 0.5f);
  } else {
    gm->PillarNumber = 0;
    Schedule("TruckOut", 1);
  }
}

void scene3::TruckOut() {
  Resume1();
  Move("truck1", {.x = 13.25f, .y = kRoadY}, {.speed = 2, .ease = Ease::Linear, .then = "Step20"});
  TyreRotate();
}

// ------------------------------------------------------------------ the truck

// No step calls this; a scene control may, to halt the truck with its hint on.
void scene3::Stop1() {
  Show("Arrow11", true);
  Pause1();
}

void scene3::Resume1() {
  host::PlaySound("trucksound");
  // Tweens paused at the last stop have to be resumed part by part, because the tyres turn on
  // tweens of their own beside the truck's move.
  for (const char* part : kTruckParts) host::ResumeTweens(part);
}

void scene3::Pause1() {
  host::StopSound("trucksound");
  for (const char* part : kTruckParts) host::PauseTweens(part);
}

// The spin loops without end, so the wheels stop only because each arrival step calls Pause1.
// -1080 degrees is three whole turns, which lets the loop restart without a visible jump.
void scene3::TyreRotate() {
  for (const char* tyre : {"tyre1", "tyre2", "tyre3", "tyre4"})
    Rotate(tyre, {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
}

void scene3::Step20() {
  // Halts the wheels and the engine sound, which the end of the last drive leaves running, before
  // the reward begins.
  Pause1();
  StageScript::Step20();
}
