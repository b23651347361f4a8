/*
 * Plays the finale as a chain of steps handed on by name: Start schedules Step20, the shared
 * ending leads to next11, and from there each button's move names the step that brings in the
 * following one. Start switches all three buttons off and ssf switches them on together, so a tap
 * cannot load another stage while a button is still flying in. The names given to Schedule and
 * .then are those Describe publishes, so a renamed step must change in both places.
 */
#include "game/stages/fitting/scene12.h"

#include "game/ads/VoAdsManager.h"
#include "game/shell/build_indices.h"
#include "game/stages/fitting/fitting_batches.h"

namespace {
host::Register<scene12> reg("scene12", scene12::Describe);
using host::Ease;
using host::Loop;

// No "next": Step20 schedules next11, and replay and home choose the scene.
constexpr game::StageEnding kEnding{
    .log = " Next Button Comes in the Scene 8 ... Last Scene ... Final Scene ",
    .rewardSound = "yeee",
    .rewardParticles = "spiral5",
    .loadsNext = false,
    .then = "next11"};

// Each button bounces into the column at x 3.75, then pulses and spins for good.
void BringIn(scene12& s, const char* button, float y, float spin, const char* then) {
  // Only the move carries the next step, because it ends after a second while the pulse and the
  // spin loop; replay, home and rateUs therefore arrive one after the other.
  s.Move(button, {.x = 3.75f, .y = y}, {.t = 1, .ease = Ease::OutBounce, .then = then});
  s.Scale(button, {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::OutElastic, .loop = Loop::PingPong});
  // 1080 degrees is three whole turns, so the spin's restart shows no jump.
  s.Rotate(button, {.z = spin}, {.t = 4, .d = 0.1f, .ease = Ease::OutElastic, .loop = Loop::Loop});
}
}  // namespace

scene12::scene12() : StageScript(kEnding) {}

void scene12::Describe(host::KindBuilder<scene12>& k) {
  k.Field("counter", &scene12::counter)
      .Field("house1", &scene12::house1)
      .Field("house2", &scene12::house2)
      .Field("house3", &scene12::house3)
      .Method("Step20", &scene12::Step20)
      .Method("next11", &scene12::next11)
      .Method("particles", &scene12::particles)
      .Method("move2", &scene12::move2)
      .Method("move3", &scene12::move3)
      .Method("ssf", &scene12::ssf)
      .Method("replay", &scene12::replay)
      .Method("home", &scene12::home)
      .Method("rateUs", &scene12::rateUs);
}

void scene12::Awake() { game::ShowChosenHouse(house1, house2, house3); }

void scene12::Start() {
  host::EnableButton("replay", false);
  host::EnableButton("home", false);
  host::EnableButton("rateUs", false);
  // move3 still moves the hidden button, since ssf, which unlocks the other two, hangs on that
  // move's completion.
  if (!VoAdsManager::HasStorePage()) host::SetActive("rateUs", false);
  host::PlayParticles("Fireworks");
  Schedule("Step20", 1);
}

void scene12::next11() {
  VoAdsManager::ShowInterstitial();
  VoAdsManager::InitializeInterstitial();  // a fresh one for the next visit
  particles();
  BringIn(*this, "replay", -2.143f, -1080, "move2");
}

void scene12::move2() { BringIn(*this, "home", -0.345f, 1080, "move3"); }

void scene12::move3() { BringIn(*this, "rateUs", 1.516f, -1080, "ssf"); }

void scene12::ssf() {
  host::EnableButton("replay", true);
  host::EnableButton("home", true);
  host::EnableButton("rateUs", true);
}

void scene12::replay() { host::LoadStage(game::kLoadingIndex); }
void scene12::home() { host::LoadStage(game::kMainMenuIndex); }
void scene12::rateUs() { VoAdsManager::RateUs(); }
