/*
 * Plays the clearing stage as one line of steps, with the player's two taps as its gaps. The
 * camera move brings in truck1, RightButton drives it across while TruckCollider gathers rubble
 * into box, and UpButton tips the load through Rotate1 and Rotate2. DeParent, DebrisMove and
 * NewParent then hand the pieces over to truck2, which drives off before the arm folds back and
 * Step20 ends the stage. Between taps the steps are reached by name, from a tween's then or from
 * Schedule, so one broken name stops everything after it.
 */
#include "game/stages/clearing/scene2.h"

#include <string>

#include "game/ads/VoAdsManager.h"

namespace {
game::RegisterStage<scene2> reg("scene2", scene2::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 2 .... Debris Pick .... Surface Clean ",
    .next = {8.5f, -1.95f}, .rewardSound = "wellsound", .rewardParticles = "Line2"};

constexpr int kPieces = 16;
// Gives d1 to d16: the numbering starts at 1, so loops over it run to kPieces inclusive.
std::string Piece(int i) { return "d" + std::to_string(i); }

using host::Ease;
using host::Loop;
}  // namespace

scene2::scene2() : StageScript(kEnding) {}

void scene2::Describe(host::KindBuilder<scene2>& k) {
  k.Method("CameraMove1", &scene2::CameraMove1)
      .Method("Truck1In", &scene2::Truck1In)
      .Method("RightButtonTrue", &scene2::RightButtonTrue)
      .Method("RightButton", &scene2::RightButton)
      .Method("RightButtonFalse", &scene2::RightButtonFalse)
      .Method("Truck2In", &scene2::Truck2In)
      .Method("UpButtonTrue", &scene2::UpButtonTrue)
      .Method("UpButton", &scene2::UpButton)
      .Method("Rotate1", &scene2::Rotate1)
      .Method("Rotate2", &scene2::Rotate2)
      .Method("DeParent", &scene2::DeParent)
      .Method("DebrisMove", &scene2::DebrisMove)
      .Method("NewParent", &scene2::NewParent)
      .Method("Truck2Out", &scene2::Truck2Out)
      .Method("Back1", &scene2::Back1)
      .Method("Back2", &scene2::Back2)
      .Method("Stop1", &scene2::Stop1);
}

void scene2::Start() {
  VoAdsManager::VisibleBanner();
  host::EnableButton("right", false);
  host::EnableCollider("right", false);
  host::EnableButton("up", false);
  host::EnableCollider("up", false);
  Schedule("CameraMove1", 1);
}

void scene2::CameraMove1() {
  Move("LumoCamera", {.x = -4.8f, .y = 0}, {.t = 1.5f, .ease = Ease::Linear, .then = "Truck1In"});
}

void scene2::Truck1In() {
  Move("truck1", {.x = -7.54f, .y = -0.5215f}, {.speed = 2, .ease = Ease::Linear, .then = "RightButtonTrue"});
  // The tyre turns loop without end and name no next step; the truck's arrival moves the chain on,
  // and RightButtonTrue pauses them.
  Rotate("tyre11", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
  Rotate("tyre12", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
}

void scene2::RightButtonTrue() {
  host::PauseTweens("tyre11");
  host::PauseTweens("tyre12");
  host::SetSpriteColor("Arrow11", 1, 1, 1, 1);
  host::SetSpriteColor("right", 1, 1, 1, 1);
  host::EnableButton("right", true);
  host::EnableCollider("right", true);
}

void scene2::RightButton() {
  host::SetSpriteColor("Arrow11", 1, 1, 1, 0);
  // Undoes both pauses: RightButtonTrue stops the tyres alone, Stop1 the truck and the camera too.
  host::ResumeTweens("tyre11");
  host::ResumeTweens("tyre12");
  host::ResumeTweens("truck1");
  host::ResumeTweens("LumoCamera");
  // The button stays on during the drive: a second tap asks for the same
  // tweens again, which the tween service drops while these run.
  Move("LumoCamera", {.x = 4.8f, .y = 0}, {.speed = 1, .ease = Ease::Linear});
  // The truck's arrival ends the drive, whether or not the camera's own move is over.
  Move("truck1", {.x = 3.15f, .y = -0.5215f}, {.speed = 1.2f, .ease = Ease::Linear, .then = "RightButtonFalse"});
  Rotate("tyre11", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
  Rotate("tyre12", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
}

void scene2::RightButtonFalse() {
  host::SetSpriteColor("Arrow11", 1, 1, 1, 0);
  host::PauseTweens("tyre11");
  host::PauseTweens("tyre12");
  host::SetSpriteColor("right", 1, 1, 1, 0);
  host::EnableButton("right", false);
  host::EnableCollider("right", false);
  Schedule("Truck2In", 0.5f);
}

void scene2::Truck2In() {
  host::ResumeTweens("tyre21");
  host::ResumeTweens("tyre22");
  host::ResumeTweens("truck2");
  Move("truck2", {.x = 7.8f, .y = -0.6122f}, {.speed = 2, .ease = Ease::Linear, .then = "UpButtonTrue"});
  Rotate("tyre21", {.z = 1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
  Rotate("tyre22", {.z = 1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
}

void scene2::UpButtonTrue() {
  host::PauseTweens("tyre21");
  host::PauseTweens("tyre22");
  host::SetSpriteColor("Arrow12", 1, 1, 1, 1);
  host::SetSpriteColor("up", 1, 1, 1, 1);
  host::EnableButton("up", true);
  host::EnableCollider("up", true);
}

void scene2::UpButton() {
  host::SetSpriteColor("Arrow12", 1, 1, 1, 0);
  host::SetSpriteColor("up", 1, 1, 1, 0);
  // Off at the first tap, unlike the right button, since a second tap would schedule the whole
  // tipping chain again.
  host::EnableButton("up", false);
  host::EnableCollider("up", false);
  Schedule("Rotate1", 0.5f);
}

void scene2::Rotate1() { Rotate("long", {.z = 85}, {.t = 2, .d = 0.1f, .ease = Ease::Linear, .then = "Rotate2"}); }

void scene2::Rotate2() { Rotate("box", {.z = -87}, {.t = 2, .d = 0.1f, .ease = Ease::Linear, .then = "DeParent"}); }

// TruckCollider put the caught pieces under box; left there they would swing back with it in
// Back1.
void scene2::DeParent() {
  // Every piece goes, whether the bucket caught it or not.
  for (int i = 1; i <= kPieces; ++i) host::SetParent(Piece(i), "scene2");
  Schedule("DebrisMove", 0.5f);
}

void scene2::DebrisMove() {
  for (int i = 1; i <= kPieces; ++i) {
    const host::Vec3 carrier = host::GetLocalPosition("truck2");
    // All pieces make for one spot just above the carrier's origin: with truck2 at rest at y =
    // -0.6122 that is x = 7.8, y = -0.1122.
    Move(Piece(i), {.x = carrier.x, .y = carrier.y + 0.5f}, {.t = 1, .ease = Ease::OutBounce});
    Rotate(Piece(i), {.z = -1080}, {.t = 4, .d = 0.1f, .ease = Ease::OutElastic});
  }
  Schedule("NewParent", 3.5f);
}

void scene2::NewParent() {
  host::PlaySound("coolsound");
  host::PlayParticles("Hit2");
  // Has to come before Truck2Out: as children of truck2 the pieces ride along with its move and
  // need no moves of their own.
  for (int i = 1; i <= kPieces; ++i) host::SetParent(Piece(i), "truck2");
  Schedule("Truck2Out", 0.5f);
}

void scene2::Truck2Out() {
  host::ResumeTweens("tyre21");
  host::ResumeTweens("tyre22");
  host::ResumeTweens("truck2");
  Move("truck2", {.x = 11.55f, .y = -0.6122f}, {.speed = 2, .ease = Ease::Linear, .then = "Back1"});
  // The sign is the reverse of Truck2In's and the same as for truck1, which also drives towards
  // larger x.
  Rotate("tyre21", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
  Rotate("tyre22", {.z = -1080}, {.speed = 360, .ease = Ease::Linear, .loop = Loop::Loop});
}

// The folding mirrors Rotate1 and Rotate2: box goes first, then long, and neither turns until the
// carrier is out.
void scene2::Back1() { Rotate("box", {.z = 0}, {.t = 2, .d = 0.1f, .ease = Ease::Linear, .then = "Back2"}); }

void scene2::Back2() { Rotate("long", {.z = 0}, {.t = 2, .d = 0.1f, .ease = Ease::Linear, .then = "Step20"}); }

// No step calls this; a scene event may, to halt the drive and point at the
// right button again (its next tap resumes the drive).
void scene2::Stop1() {
  host::SetSpriteColor("Arrow11", 1, 1, 1, 1);
  host::PauseTweens("tyre11");
  host::PauseTweens("tyre12");
  // Pausing the truck also holds back RightButtonFalse, which its arrival would call. RightButton
  // has to resume whatever is paused here.
  host::PauseTweens("truck1");
  host::PauseTweens("LumoCamera");
}
