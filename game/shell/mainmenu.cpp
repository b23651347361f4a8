/*
 * Runs the menu as a chain of named steps: Start schedules step, and from there each tween's then
 * names the next one until step4 turns the buttons on and exit1 raises GameManager's exit. Those
 * names are the ones Describe registers, so a step has to be renamed in both places. Update drifts
 * the clouds and watches the back key, which needs both exit and check. The privacy panel and the
 * exit dialog share check: opening either lowers it, and CloseBtn or no raises it again.
 */
#include "game/shell/mainmenu.h"
#include "game/shell/build_indices.h"

#include "game/shell/GameManager.h"
#include "game/shell/ParentalGate.h"
#include "game/ads/VoAdsManager.h"

namespace {
host::Register<mainmenu> reg("mainmenu", mainmenu::Describe);
using host::Ease;
using host::Loop;
}  // namespace

void mainmenu::Describe(host::KindBuilder<mainmenu>& k) {
  k.Field("Policy", &mainmenu::Policy).Field("CloseBtns", &mainmenu::CloseBtns);
  k.Method("step", &mainmenu::step)
      .Method("step1", &mainmenu::step1)
      .Method("stepp1", &mainmenu::stepp1)
      .Method("step2", &mainmenu::step2)
      .Method("step3", &mainmenu::step3)
      .Method("step4", &mainmenu::step4)
      .Method("exit1", &mainmenu::exit1)
      .Method("play", &mainmenu::play)
      .Method("rate", &mainmenu::rate)
      .Method("PrivacyPolicy", &mainmenu::PrivacyPolicy)
      .Method("CloseBtn", &mainmenu::CloseBtn)
      .Method("yes", &mainmenu::yes)
      .Method("no", &mainmenu::no)
      .Method("cd1", &mainmenu::cd1)
      .Method("cd2", &mainmenu::cd2);
}

void mainmenu::Start() {
  host::SetFullScreen(false);
  host::PlaySound("bgsound");
  // Raised at once, but the back key still waits for exit, which exit1 sets a second after step4.
  check = true;
  host::EnableButton("play", false);
  host::EnableButton("rate", false);
  // step3 still moves a hidden rate button, because the end of that move is what leads to step4.
  if (!VoAdsManager::HasStorePage()) host::SetActive("rate", false);
  Schedule("step", 0.5f);
}

void mainmenu::step() {
  VoAdsManager::VisibleBanner();
  Move("man", {.x = 3.58f, .y = -1.75f}, {.t = 2.5f, .ease = Ease::Linear, .then = "step1"});
}

void mainmenu::step1() {
  Move("text", {.x = -2.38f, .y = 0.567f}, {.t = 1, .ease = Ease::OutBounce, .then = "stepp1"});
}

void mainmenu::stepp1() {
  Move("horse", {.x = -3.38f, .y = -1.9f}, {.t = 1, .ease = Ease::Linear, .then = "step2"});
}

void mainmenu::step2() {
  // Only the move names a next step: the pulse and the spin loop without end, so neither could
  // hand on.
  Move("play", {.x = 0.314f, .y = -2.634f}, {.t = 1, .ease = Ease::OutBounce, .then = "step3"});
  Scale("play", {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::InOutElastic, .loop = Loop::PingPong});
  Rotate("play", {.z = -1080}, {.t = 4, .d = 0.1f, .ease = Ease::OutElastic, .loop = Loop::Loop});
}

void mainmenu::step3() {
  Move("rate", {.x = -3.947f, .y = -0.9022f}, {.t = 1, .ease = Ease::OutBounce, .then = "step4"});
  Scale("rate", {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::InOutElastic, .loop = Loop::PingPong});
  Rotate("rate", {.z = -1080}, {.t = 4, .d = 0.1f, .ease = Ease::OutElastic, .loop = Loop::Loop});
}

void mainmenu::step4() {
  host::EnableButton("play", true);
  host::EnableButton("rate", true);
  // The loading scene's pictures decode while the menu waits for a tap.
  host::PreloadStage(game::kLoadingIndex);
  Schedule("exit1", 1);
}

void mainmenu::exit1() { GameManager::Instance()->exit = true; }

void mainmenu::Update() {
  host::SetLandscapeLeft();
  // Asked again every frame; the tween service drops a request equal to the running one.
  Move("cloud1", {.x = 6, .y = 1.95f}, {.speed = 0.3f, .ease = Ease::Linear, .then = "cd1"});
  Move("cloud2", {.x = 6, .y = 1.95f}, {.speed = 0.3f, .ease = Ease::Linear, .then = "cd2"});
  // While the grown-ups' gate is up, the back key is its own.
  if (check && !ParentalGate::Blocking() && host::BackKeyReleased() && GameManager::Instance()->exit) {
    // Lowered first so that a second back key cannot ask for another ad and another dialog; no
    // raises it again.
    check = false;
    VoAdsManager::ShowVideoAd();
    Move("pop", {.x = 0, .y = 0}, {.t = 1.5f, .ease = Ease::OutElastic});
    SetMenuButtons(false);
  }
}

// Back at x = -6 the cloud has its whole way to 6 ahead, so Update's next request starts a new
// crossing.
void mainmenu::cd1() { host::SetLocalPosition("cloud1", {-6, 1.95f, 0}); }
void mainmenu::cd2() { host::SetLocalPosition("cloud2", {-6, 1.95f, 0}); }

void mainmenu::play() {
  // The flag lives on GameManager and Start does not reset it, so it is lowered before leaving the
  // menu.
  GameManager::Instance()->exit = false;
  host::LoadStage(game::kLoadingIndex);
}

void mainmenu::rate() { VoAdsManager::RateUs(); }

void mainmenu::SetMenuButtons(bool on) {
  host::EnableButton("play", on);
  host::EnableButton("rate", on);
  host::EnableButton("PrivacyPolicies", on);
}

void mainmenu::PrivacyPolicy() {
  host::SetActive(Policy, true);
  host::SetActive(CloseBtns, true);
  // Keeps the back key from opening the exit dialog over the panel.
  check = false;
  SetMenuButtons(false);
}

void mainmenu::CloseBtn() {
  host::SetActive(Policy, false);
  host::SetActive(CloseBtns, false);
  SetMenuButtons(true);
  check = true;
}

void mainmenu::yes() { host::QuitApp(); }

void mainmenu::no() {
  check = true;
  Move("pop", {.x = 10.6f, .y = 0}, {.t = 1.5f, .ease = Ease::OutElastic});
  SetMenuButtons(true);
}
