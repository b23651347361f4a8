/*
 * Plays three shots, each one the same chain: FireButton counts it, RotateCanon aims, BallMove
 * throws the ball and BuildingDown topples the part that was hit. The steps share GameManager's
 * FireNumber, raised at the tap, from which Shot builds the names of the ball, the crack and the
 * building part. After shots 1 and 2 the chain goes back to FireButtonTrue; after shot 3 it goes
 * to Step20 and the shared ending.
 */
#include "game/stages/clearing/scene1.h"

#include <string>

#include "game/shell/GameManager.h"
#include "game/ads/VoAdsManager.h"

namespace {
game::RegisterStage<scene1> reg("scene1", scene1::Describe);

constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 1 ... Canon Fire ",
    .next = {3.5f, -1.5f}, .rewardSound = "goodsound", .rewardParticles = "Line1"};

// The number of the shot in play, as the scene's names spell it ("ball2").
std::string Shot() { return std::to_string(GameManager::Instance()->FireNumber); }
}  // namespace

scene1::scene1() : StageScript(kEnding) {}

void scene1::Describe(host::KindBuilder<scene1>& k) {
  k.Field("number", &scene1::number)
      .Method("FireButtonTrue", &scene1::FireButtonTrue)
      .Method("FireButton", &scene1::FireButton)
      .Method("RotateCanon", &scene1::RotateCanon)
      .Method("BallMove", &scene1::BallMove)
      .Method("BuildingDown", &scene1::BuildingDown);
}

void scene1::Start() {
  VoAdsManager::HideBanner();
  VoAdsManager::InitializeInterstitial();
  host::EnableButton("FireButton", false);
  host::EnableCollider("FireButton", false);
  // Reset here, since the count lives on GameManager and not on this object; the first tap then
  // makes it 1 and picks ball1.
  GameManager::Instance()->FireNumber = 0;
  host::SetText(number, "0");
  Schedule("FireButtonTrue", 1);
}

void scene1::FireButtonTrue() {
  host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  host::EnableButton("FireButton", true);
  host::EnableCollider("FireButton", true);
}

void scene1::FireButton() {
  GameManager::Instance()->FireNumber += 1;
  // Off until 1.5 s after this ball lands: one shot at a time.
  host::SetSpriteColor("Arrow1", 1, 1, 1, 0);
  host::EnableButton("FireButton", false);
  host::EnableCollider("FireButton", false);
  Schedule("RotateCanon", 0.5f);
}

void scene1::RotateCanon() {
  float angle;
  switch (GameManager::Instance()->FireNumber) {
    case 1: angle = 20; break;
    case 2: angle = 0; break;
    case 3: angle = -20; break;
    // With no angle there is no tween, so BallMove does not follow and the button stays off.
    default: return;
  }
  Rotate("canon", {.z = angle}, {.t = 1.25f, .d = 0.1f, .ease = host::Ease::Linear, .then = "BallMove"});
}

void scene1::BallMove() {
  const std::string n = Shot();
  host::SetParent("ball" + n, "scene1");
  host::PlaySound("bombsound");
  Punch("canon", {.y = -4.5f}, {.t = 0.2f});
  // The crack's local position is the ball's target in the world.
  const host::Vec3 target = host::GetLocalPosition("crack" + n);
  Move("ball" + n, {.x = target.x, .y = target.y}, {.t = 0.3f, .ease = host::Ease::Linear, .then = "BuildingDown"});
}

void scene1::BuildingDown() {
  const int shots = GameManager::Instance()->FireNumber;
  const std::string n = Shot();
  host::SetText(number, n);
  host::PlaySound("tasksound");
  host::PlayParticles("Hit1");
  host::SetSpriteColor("ball" + n, 1, 1, 1, 0);
  host::SetSpriteColor("crack" + n, 1, 1, 1, 1);
  // From here the crack tips and shrinks with its part. Its local position is then relative to the
  // part, so BallMove has to read it earlier.
  host::SetParent("crack" + n, "building" + n);
  const std::string part = "building" + n;
  Rotate(part, {.z = 65}, {.t = 1, .d = 0.1f, .ease = host::Ease::Linear});
  Move(part, {.y = 0.65f}, {.t = 0.75f, .d = 0.3f, .ease = host::Ease::Linear});
  Scale(part, {.x = 0.7f, .y = 0.7f}, {.t = 1, .ease = host::Ease::InExpo});
  if (shots > 2) {
    Schedule("Step20", 1);
    return;
  }
  host::PlayParticles("Smoke" + n);
  Schedule("FireButtonTrue", 1.5f);
}

// The table publishes StageScript::Step20, but the method is virtual, so calling it by name on
// this stage lands here.
void scene1::Step20() {
  // The last part's smoke waits for the ending, and the cannon goes back to rest.
  const std::string n = Shot();
  host::SetSpriteColor("crack" + n, 1, 1, 1, 1);
  host::PlayParticles("Smoke" + n);
  Rotate("canon", {.z = 0}, {.t = 1.25f, .d = 0.1f, .ease = host::Ease::Linear});
  StageScript::Step20();
}
