/*
 * Runs a tapping game over twenty numbered slots, one open at a time, with GameManager's
 * PillarCount as the only record of which. CameraMove1 opens the next slot, ButtonTrue marks it
 * and makes it tappable, the tap sends the matching pillar across, and MoveComplete either goes
 * round again or starts the ending. Meanwhile the carrier sways from side to side on a loop of its
 * own.
 */
#include "game/stages/structure/scene5.h"

#include <string>

#include "game/shell/GameManager.h"

namespace {
game::RegisterStage<scene5> reg("scene5", scene5::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the scene 5 .... Mini Game ... Pillar wali ",
    .next = {9.0f, 0.35f}, .rewardSound = "wellsound", .rewardParticles = "spiral5"};

using host::Ease;

constexpr int kPillars = 20;

// The open pillar's slot and the pillar itself, by the shared counter.
std::string Slot() { return "one" + std::to_string(GameManager::Instance()->PillarCount); }
// With the counter at 7 the slot is "one7" and its pillar "one7a".
std::string Pillar() { return Slot() + "a"; }

void SwitchSlot(const std::string& slot, bool on) {
  host::EnableButton(slot, on);
  host::EnableCollider(slot, on);
}
}  // namespace

scene5::scene5() : StageScript(kEnding) {}

void scene5::Describe(host::KindBuilder<scene5>& k) {
  k.Method("ForwardMove", &scene5::ForwardMove)
      .Method("BackwardMove", &scene5::BackwardMove)
      .Method("CameraMove1", &scene5::CameraMove1)
      .Method("ButtonTrue", &scene5::ButtonTrue)
      .Method("Button", &scene5::Button)
      .Method("PillarMove", &scene5::PillarMove)
      .Method("MoveComplete", &scene5::MoveComplete)
      .Method("cd1", &scene5::cd1)
      .Method("cd2", &scene5::cd2);
}

void scene5::Start() {
  GameManager::Instance()->PillarCount = 0;
  // Each slot starts closed, and ButtonTrue opens just the current one, so a tap elsewhere does
  // nothing.
  for (int n = 1; n <= kPillars; ++n) SwitchSlot("one" + std::to_string(n), false);
  ForwardMove();
  Schedule("CameraMove1", 0.1f);
}

// This and BackwardMove name each other on completion, which keeps the carrier swinging between
// local x 3.9 and -3.9 without a loop setting.
void scene5::ForwardMove() {
  Move("Moving", {.x = 3.9f, .local = true}, {.speed = 3, .ease = Ease::Linear, .then = "BackwardMove"});
}

void scene5::BackwardMove() {
  Move("Moving", {.x = -3.9f, .local = true}, {.speed = 3, .ease = Ease::Linear, .then = "ForwardMove"});
}

void scene5::CameraMove1() {
  // Raised before Slot() is read: the counter starts at 0, and the first slot is "one1".
  GameManager::Instance()->PillarCount += 1;
  const host::Vec3 slot = host::GetLocalPosition(Slot());
  Move("LumoCamera", {.x = slot.x, .y = slot.y + 1}, {.t = 1, .d = 0, .ease = Ease::Linear, .then = "ButtonTrue"});
}

void scene5::ButtonTrue() {
  const std::string slot = Slot();
  const host::Vec3 at = host::GetLocalPosition(slot);
  host::SetLocalPosition("Arrow1", {at.x, at.y, 0});
  host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  host::SetSpriteColor(Pillar(), 1, 1, 1, 1);
  host::SetSpriteColor(slot, 1, 1, 1, 0.45f);
  SwitchSlot(slot, true);
}

// Every slot's button calls this; the open pillar is always PillarCount's.
void scene5::Button(int) {
  host::SetSpriteColor("Arrow1", 1, 1, 1, 0);
  // Closed before the half-second wait, so a double tap cannot send the pillar twice.
  SwitchSlot(Slot(), false);
  Schedule("PillarMove", 0.5f);
}

void scene5::PillarMove() {
  const std::string pillar = Pillar();
  // Taken from its former parent before the flight, so that parent's movement no longer carries it
  // off its path.
  host::SetParent(pillar, "scene5");
  // The slots sit at the scene root, so their local place is the world target.
  const host::Vec3 slot = host::GetLocalPosition(Slot());
  Move(pillar, {.x = slot.x, .y = slot.y}, {.t = 1.25f, .ease = Ease::Linear, .then = "MoveComplete"});
}

void scene5::MoveComplete() {
  host::PlaySound("tasksound");
  host::PlayParticles("spiral4");
  // The flown pillar is hidden and the slot's own sprite, faint until now, turns solid in its
  // place.
  host::SetSpriteColor(Pillar(), 1, 1, 1, 0);
  host::SetSpriteColor(Slot(), 1, 1, 1, 1);
  GameManager* gm = GameManager::Instance();
  // Checked last, because Pillar() and Slot() above still need the old number. Counts 1 to 19
  // return to CameraMove1; at 20 the counter is cleared and the ending follows a second later.
  if (gm->PillarCount >= kPillars) {
    gm->PillarCount = 0;
    Schedule("Step20", 1);
  } else {
    Schedule("CameraMove1", 1);
  }
}

// No step calls these; scene controls may, to put the carrier at either end.
void scene5::cd1() { host::SetLocalPosition("Moving", {-3.5f, 1.7f, 10}); }
void scene5::cd2() { host::SetLocalPosition("Moving", {3.5f, 1.7f, 10}); }
