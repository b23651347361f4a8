/*
 * Builds the wall course by course, with GameManager's count as the number of the open one. A pan
 * brings the bucket and the trowel in beside the camera; a tap on the trowel plays the scoop and
 * loads it, and addDragKandi opens the next course for the mortar. KandiBack sends the trowel home
 * and picks the wall step by number, which slides the piece in and makes it draggable. Positions
 * of bucket and trowel are taken from the camera each time, so they hold for whichever view is
 * current.
 */
#include "game/stages/structure/scene4.h"

#include <string>
#include <utility>

#include "game/effects/ButtonEffect.h"
#include "game/shell/GameManager.h"
#include "game/stages/structure/s4_Drag1.h"
#include "game/stages/structure/s4_Drag2.h"

namespace {
game::RegisterStage<scene4> reg("scene4", scene4::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 4 ... Construction scene ",
    .next = {2.45f, -2.2f}, .rewardSound = "yeee", .rewardParticles = "Line1"};

using host::Ease;

constexpr int kCourses = 14;

// Where each course's wall piece slides in to wait beside the wall.
constexpr host::Vec3 kWallIn[kCourses] = {
    {-3.65f, -2.5f, 0}, {-3.65f, -2.5f, 0},  {-3.65f, -2.5f, 0},  {2.35f, -2.5f, 0},   {2.35f, -2.5f, 0},
    {2.35f, -2.5f, 0},  {-2.35f, -2.45f, 0}, {-2.35f, -2.45f, 0}, {-1.25f, -2.15f, 0}, {-1.25f, -2.15f, 0},
    {-2.35f, -0.55f, 0}, {-2.35f, -0.55f, 0}, {-2.35f, -0.55f, 0}, {-2.35f, -0.55f, 0},
};

std::string Wall(int n) { return "wall" + std::to_string(n); }

// N runs from 0 to 13, and N + 1 gives the names WallMove1 to WallMove14 and addDrag1 to
// addDrag14. The number is a template argument because a step is called by name without one.
template <int... N>
void DescribeCourses(host::KindBuilder<scene4>& k, std::integer_sequence<int, N...>) {
  (k.Method("WallMove" + std::to_string(N + 1), &scene4::WallMoveN<N + 1>), ...);
  (k.Method("addDrag" + std::to_string(N + 1), &scene4::addDragN<N + 1>), ...);
}

host::Vec3 Camera() { return host::GetLocalPosition("LumoCamera"); }
void Show(const std::string& name, bool on) { host::SetSpriteColor(name, 1, 1, 1, on ? 1.0f : 0.0f); }
}  // namespace

scene4::scene4() : StageScript(kEnding) {}

void scene4::Describe(host::KindBuilder<scene4>& k) {
  k.Field("cem", &scene4::cem)
      .Method("CameraMove1", &scene4::CameraMove1)
      .Method("CameraMove3", &scene4::CameraMove3)
      .Method("CameraMove4", &scene4::CameraMove4)
      .Method("CameraMove5", &scene4::CameraMove5)
      .Method("CameraMove6", &scene4::CameraMove6)
      .Method("BaltiIn", &scene4::BaltiIn)
      .Method("MovingIn", &scene4::MovingIn)
      .Method("KandiButtonTrue", &scene4::KandiButtonTrue)
      .Method("KandiButton", &scene4::KandiButton)
      .Method("addDragKandi", &scene4::addDragKandi)
      .Method("KandiBack", &scene4::KandiBack)
      .Method("BaltiOut", &scene4::BaltiOut)
      .Method("KandiOut", &scene4::KandiOut)
      .Method("step1", &scene4::step1);
  DescribeCourses(k, std::make_integer_sequence<int, kCourses>());
}

void scene4::Start() {
  // Zero means no course is open yet; addDragKandi raises it to 1 for the first.
  GameManager::Instance()->count = 0;
  // The trowel's animator, button and colliders stay off until their steps, so it cannot be tapped
  // or dragged while it is still flying in.
  host::EnableAnimator("kandi", false);
  host::EnableButton("kandi", false);
  host::EnableCollider("kandi", false);
  host::EnableCollider("moving", false);
  Schedule("CameraMove1", 0.5f);
}

// Each pan ends in BaltiIn, so the tools are placed again from the camera's new position.
void scene4::CameraTo(float x, float y) {
  Move("LumoCamera", {.x = x, .y = y}, {.t = 1.5f, .d = 0, .ease = Ease::Linear, .then = "BaltiIn"});
}
void scene4::CameraMove1() { CameraTo(-2.3f, -3.2f); }
void scene4::CameraMove3() { CameraTo(4, -3.2f); }
void scene4::CameraMove4() { CameraTo(0, -3.2f); }
void scene4::CameraMove5() { CameraTo(0, -3.2f); }
void scene4::CameraMove6() { CameraTo(0, -1.2f); }

void scene4::BaltiIn() {
  // Read only after the pan has ended. With the camera at (-2.3, -3.2) the bucket goes to (0.7,
  // -3.6), and MovingIn puts the trowel at (1.9, -2.2).
  const host::Vec3 c = Camera();
  Move("balti", {.x = c.x + 3, .y = c.y - 0.4f}, {.t = 1, .ease = Ease::Linear, .then = "MovingIn"});
}

void scene4::MovingIn() {
  const host::Vec3 c = Camera();
  Move("moving", {.x = c.x + 4.2f, .y = c.y + 1}, {.t = 1, .ease = Ease::Linear, .then = "KandiButtonTrue"});
}

void scene4::KandiButtonTrue() {
  Show("Arrow1", true);
  host::EnableButton("kandi", true);
  host::EnableCollider("kandi", true);
}

void scene4::KandiButton() {
  Show("Arrow1", false);
  // Closed at once, so a second tap cannot schedule addDragKandi twice and skip a course.
  host::EnableButton("kandi", false);
  host::EnableCollider("kandi", false);
  host::EnableAnimator("kandi", true);
  host::PlayAnimation("kandi", "kandis");
  Schedule("addDragKandi", 0.5f);
}

void scene4::addDragKandi() {
  GameManager* gm = GameManager::Instance();
  // Raised here, before the course is laid, so KandiBack names this course's wall step.
  gm->count += 1;
  host::SetActive(cem, true);
  Show("Arrow1", true);
  host::EnableCollider("moving", true);
  // Only the open course's layer is switched on here, as its trigger is what takes the trowel
  // over.
  host::EnableCollider("Layer" + std::to_string(gm->count), true);
  host::AttachComponent<s4_Drag1>("moving");
}

void scene4::KandiBack() {
  host::PlaySound("tasksound1");
  host::PlayParticles("spiral3");
  host::Log(" Kandi Back at its Position ");
  Show("cem1", false);
  const host::Vec3 c = Camera();
  // On course 5 this gives WallMove5, which moves wall5 and then names addDrag5.
  const std::string then = "WallMove" + std::to_string(GameManager::Instance()->count);
  Move("moving", {.x = c.x + 4.2f, .y = c.y + 1}, {.t = 1, .ease = Ease::Linear, .then = then});
}

void scene4::WallMove(int n) {
  // n has to be 1 to 14, as the table starts at 0: piece 9 reads entry 8 and waits at (-1.25,
  // -2.15).
  const host::Vec3 to = kWallIn[n - 1];
  Move(Wall(n), {.x = to.x, .y = to.y}, {.t = 1, .ease = Ease::Linear, .then = "addDrag" + std::to_string(n)});
}

// Runs when the piece has arrived, so it cannot be grabbed during its slide.
void scene4::addDrag(int n) {
  host::AttachComponent<ButtonEffect>(Wall(n));
  host::AttachComponent<s4_Drag2>(Wall(n));
}

// Clears the tools away in turn, the bucket first and then the trowel, each 20 units to the right
// of the camera, and the trowel's exit starts the ending.
void scene4::BaltiOut() {
  const host::Vec3 c = Camera();
  Move("balti", {.x = c.x + 20, .y = c.y - 0.4f}, {.t = 1, .ease = Ease::Linear, .then = "KandiOut"});
}

void scene4::KandiOut() {
  const host::Vec3 c = Camera();
  Move("moving", {.x = c.x + 20, .y = c.y + 1}, {.t = 1, .ease = Ease::Linear, .then = "Step20"});
}

// No step calls this; a scene control may, to replay the scoop.
void scene4::step1() { host::PlayAnimation("kandi", "kandis"); }
