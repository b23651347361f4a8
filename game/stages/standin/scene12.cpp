/*
 * Runs the finale without the house fields or the Awake step that scene12 in the fitting folder
 * has. Start locks the buttons and schedules the shared ending through Step20. From next11 on,
 * each button's move starts the next by method name, and the last one calls ssf to unlock all
 * three.
 */
#include "game/stages/standin/scene12.h"

#include "game/shell/build_indices.h"

#include "game/ads/VoAdsManager.h"
#include "game/shell/stage_skeleton.h"

namespace {
// Registered as "scene12" although the class is StandinFinale: two different classes named scene12
// could not be linked into one program.
host::Register<StandinFinale> reg("scene12", StandinFinale::Describe);
using host::Ease;
using host::Loop;

// The unnamed namespace keeps this and BringIn local, so the like-named helpers of the fitting
// finale cannot clash with them.
const game::StageEnding& Ending() {
  static const game::StageEnding& e = game::EndingOf("scene12");
  return e;
}

// Each finale button bounces in, then pulses and spins for good.
void BringIn(StandinFinale& s, const char* button, float y, float spin, const char* then) {
  s.Move(button, {.x = 3.75f, .y = y}, {.t = 1, .ease = Ease::OutBounce, .then = then});
  s.Scale(button, {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::OutElastic, .loop = Loop::PingPong});
  s.Rotate(button, {.z = spin}, {.t = 4, .d = 0.1f, .ease = Ease::OutElastic, .loop = Loop::Loop});
}
}  // namespace

void StandinFinale::Describe(host::KindBuilder<StandinFinale>& k) {
  // The fitting finale registers the same name, and only this class calls Yields.
  k.Yields();
  k.Method("Step20", &StandinFinale::Step20)
      .Method("next11", &StandinFinale::next11)
      .Method("particles", &StandinFinale::particles)
      .Method("move2", &StandinFinale::move2)
      .Method("move3", &StandinFinale::move3)
      .Method("ssf", &StandinFinale::ssf)
      .Method("replay", &StandinFinale::replay)
      .Method("home", &StandinFinale::home)
      .Method("rateUs", &StandinFinale::rateUs);
}

void StandinFinale::Start() {
  host::EnableButton("replay", false);
  host::EnableButton("home", false);
  host::EnableButton("rateUs", false);
  host::PlayParticles("Fireworks");
  Schedule("Step20", 1);
}

void StandinFinale::Update() { host::SetLandscapeLeft(); }

void StandinFinale::Step20() { game::SkeletonStep20(*this, Ending()); }

void StandinFinale::next11() {
  VoAdsManager::ShowInterstitial();
  VoAdsManager::InitializeInterstitial();
  particles();
  BringIn(*this, "replay", -2.143f, -1080, "move2");
}

void StandinFinale::particles() { game::SkeletonParticles(Ending()); }

void StandinFinale::move2() { BringIn(*this, "home", -0.345f, 1080, "move3"); }

void StandinFinale::move3() { BringIn(*this, "rateUs", 1.516f, -1080, "ssf"); }

// Reached when the third move ends. The moves run one after another at 1 second each, so the
// buttons unlock about 3 seconds after next11 starts the first.
void StandinFinale::ssf() {
  host::EnableButton("replay", true);
  host::EnableButton("home", true);
  host::EnableButton("rateUs", true);
}

void StandinFinale::replay() { host::LoadStage(game::kLoadingIndex); }
void StandinFinale::home() { host::LoadStage(game::kMainMenuIndex); }
void StandinFinale::rateUs() { VoAdsManager::RateUs(); }
