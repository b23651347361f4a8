#include "game/help/help_layer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/shell/ParentalGate.h"

namespace game::help {

namespace {
host::Register<HelpLayer> reg("HelpLayer");

constexpr float kHandCycle = 2.4f;  // press, slide, lift, pause
// A target that leaves where it was by more than this is on a step of the
// game's own (flying in, panning); a bob or a pulse stays within it.
constexpr float kStill = 0.3f;

// The finger's tip sits at the sprite's top left.
host::Vec3 HandAt(host::Vec3 tip) { return {tip.x + 0.30f, tip.y - 0.62f, 0}; }
}  // namespace

void HelpLayer::Start() {
  on_ = host::Setting("help") != "off";
  easy_ = host::Setting("easy-touch") != "off";
  const host::PointerActivity a = host::GetPointerActivity();
  presses_ = a.presses;
  releases_ = a.releases;
  if (!on_) return;
  for (int n = 1; n <= 12; ++n)
    if (host::TryFind("scene" + std::to_string(n))) stage_ = "scene" + std::to_string(n);
  if (!stage_.empty()) Voice("");
}

void HelpLayer::Trace(const char* op, const std::string& target) {
  host::TraceEvent("help", {{"op", op}, {"target", target}});
}

void HelpLayer::Voice(const std::string& target) {
  host::SetSoundClip("helpVoice", "help_" + stage_);
  host::PlaySound("helpVoice");
  Trace("voice", target);
}

void HelpLayer::Update() {
  if (!on_) return;
  const std::vector<Doable> now = DoableNow(&finds_);
  const bool touched = Touched();
  if (touched || !host::KeysPressed().empty()) {
    idle_ = 0;
    voiced_ = false;
    HideHand();
  }
  if (easy_) EasyTouch(now);
  Keys(now);
  StepFlight(now);
  PlaceRing(now);
  Idle(now);
}

// A finger holding a piece whose place nothing shows (a loaded trowel, whose
// hint hides as it loads): 1.5 s after the last sign went, the hand taps the place. True while
// a finger holds on: the idle clock waits.
bool HelpLayer::Held(const std::vector<Doable>& now) {
  const host::PointerActivity a = host::GetPointerActivity();
  if (!a.held || flight_.on || stage_.empty()) {
    held_ = 0;
    return false;
  }
  host::Object* on = a.pressOn.valid() ? host::Target(a.pressOn).TryResolve() : nullptr;
  const Doable* d = nullptr;
  for (const Doable& x : now)
    if (on && x.drag && x.name == host::NameOf(*on) && !x.path.empty()) d = &x;
  // The clock runs from when nothing shows the way (the bucket, then the place) any more.
  const bool shown = d && std::any_of(d->path.begin(), d->path.end(), [&](host::Vec3 p) { return ArrowNear(p, &finds_); });
  if (!d || shown) held_ = 0;
  else held_ += host::DeltaTime();
  if (held_ < kHeldHint) {
    HideHand();
    return true;
  }
  Doable place;
  place.name = d->name;
  place.at = d->path.back();
  if (!handShown_) ShowHand(place);
  hand_ = place;
  AnimateHand();
  return true;
}

void HelpLayer::Idle(const std::vector<Doable>& now) {
  if (Held(now)) {
    idle_ = 0;
    return;
  }
  // No hand while the grown-ups' question is up: it is not the child's.
  const Doable* t = stage_.empty() || flight_.on || ParentalGate::Blocking() ? nullptr : CurrentTarget(now, &finds_);
  // Nothing to do, or the game moving the target itself: the clock waits.
  // lastAt_ is where the target was when the clock last started.
  if (!t || t->name != lastName_ || host::Length(t->at - lastAt_) > kStill) {
    lastName_ = t ? t->name : "";
    lastAt_ = t ? t->at : host::Vec3{};
    idle_ = 0;
    HideHand();
    return;
  }
  idle_ += host::DeltaTime();
  if (idle_ >= kHandAfter && !handShown_) ShowHand(*t);
  if (handShown_) {
    hand_ = *t;
    AnimateHand();
  }
  if (idle_ >= kVoiceAfter && !voiced_) {
    voiced_ = true;
    Voice(t->name);
  }
}

void HelpLayer::ShowHand(const Doable& d) {
  handShown_ = true;
  handClock_ = 0;
  hand_ = d;
  Trace("show", d.name);
  AnimateHand();
}

void HelpLayer::HideHand() {
  if (!handShown_) return;
  handShown_ = false;
  host::SetSpriteColor("helpHand", 1, 1, 1, 0);
  Trace("hide", hand_.name);
}

void HelpLayer::AnimateHand() {
  handClock_ = std::fmod(handClock_ + host::DeltaTime(), kHandCycle);
  const float c = handClock_;
  host::Vec3 tip = hand_.at;
  float alpha = 1, press = 0;
  if (c < 0.4f) {
    press = c / 0.4f;  // comes down on the piece
  } else if (hand_.drag && !hand_.path.empty() && c < 1.6f) {
    // Slides along the path, pressed.
    press = 1;
    const float k = (c - 0.4f) / 1.2f;
    const float legs = static_cast<float>(hand_.path.size());
    const float along = k * legs;
    const size_t leg = std::min(hand_.path.size() - 1, static_cast<size_t>(along));
    const host::Vec3 from = leg == 0 ? hand_.at : hand_.path[leg - 1];
    const float f = along - static_cast<float>(leg);
    tip = from + (hand_.path[leg] - from) * std::min(1.0f, f);
  } else {
    if (hand_.drag && !hand_.path.empty()) tip = hand_.path.back();
    const float t = hand_.drag ? (c - 1.6f) / 0.8f : (c - 0.4f) / 2.0f;
    press = std::max(0.0f, 1 - 2 * t);
    alpha = std::max(0.0f, 1 - t);
  }
  // Pressed, the hand sits a little lower and smaller, as a finger pushing in.
  const float s = 1 - 0.12f * press;
  host::SetLocalScale("helpHand", {s, s, 1});
  host::SetPosition("helpHand", HandAt(tip) + host::Vec3{0, 0.15f * (1 - press), 0});
  host::SetSpriteColor("helpHand", 1, 1, 1, alpha);
}

}  // namespace game::help
