// Easy touch and keys: both end in a flight, our own press on the piece, moves
// along its path and a release, so the drag's own handlers place it.
#include <algorithm>

#include "game/help/help_layer.h"

namespace game::help {

namespace {

constexpr float kTapSlop = 0.3f;     // a press and release this close is a tap
constexpr float kFlySpeed = 12;      // units a second
constexpr float kHoldLimit = 14;     // a smoothing or painting step takes some 11 s
constexpr float kGlowAlpha = 0.85f;
constexpr int kTries = 5;

host::Vec3 World(host::Vec3 screen) {
  host::Vec3 w = host::ScreenToWorld({screen.x, screen.y, 0});
  return {w.x, w.y, 0};
}
host::Vec3 Screen(host::Vec3 world) { return host::WorldToScreen(world); }
host::Vec3 Flat(host::Vec3 v) { return {v.x, v.y, 0}; }

// The name of what a press landed on; "" for nothing, or for what has gone since.
std::string NameOn(host::ObjectId id) {
  host::Object* o = id.valid() ? host::Target(id).TryResolve() : nullptr;
  return o ? host::NameOf(*o) : "";
}

const Doable* Named(const std::vector<Doable>& now, const std::string& name) {
  for (const Doable& d : now)
    if (d.name == name) return &d;
  return nullptr;
}

// The doable (a drag, if asked) whose centre is nearest p, within reach.
const Doable* Nearest(const std::vector<Doable>& now, host::Vec3 p, float reach, bool drags = false) {
  const Doable* best = nullptr;
  float bestD = reach;
  for (const Doable& d : now) {
    if (drags && !d.drag) continue;
    const float dist = host::Length(Flat(d.at) - p);
    if (dist <= bestD) best = &d, bestD = dist;
  }
  return best;
}

// Whether p is at a drag's place: within reach of it, or inside its area.
bool There(const Doable& d, host::Vec3 p) {
  if (d.path.empty()) return false;
  return host::Length(Flat(d.path.back()) - p) <= HelpLayer::kPlaceReach || (d.inside && d.inside(p));
}

}  // namespace

bool HelpLayer::Touched() {
  const host::PointerActivity a = host::GetPointerActivity();
  const uint64_t fresh = a.presses - presses_;
  const uint64_t ours = std::min(fresh, ownPresses_);
  ownPresses_ -= ours;
  presses_ = a.presses;
  return fresh > ours;
}

void HelpLayer::EasyTouch(const std::vector<Doable>& now) {
  const host::PointerActivity a = host::GetPointerActivity();
  const uint64_t fresh = a.releases - releases_;
  const uint64_t ours = std::min(fresh, ownReleases_);
  ownReleases_ -= ours;
  releases_ = a.releases;
  if (fresh <= ours || flight_.on) return;
  const host::Vec3 down = World(a.pressAt), up = World(a.releaseAt);
  if (host::Length(up - down) > kTapSlop) {
    Drop();
    // A drag begun on nothing, just before (or just beside) a piece that can
    // be dragged now, and let go at its place: the piece goes there.
    if (a.pressOn.valid()) return;
    const Doable* p = Nearest(now, down, kTapReach, true);
    if (p && There(*p, up)) Fly(*p);
    return;
  }
  const std::string on = NameOn(a.pressOn);
  if (!lifted_.empty()) {
    const Doable* l = Named(now, lifted_);
    // Even a tap on the piece itself, when it lies that near its place.
    if (l && There(*l, up)) return Fly(*l);
    Drop();
  }
  const Doable* d = !on.empty() ? Named(now, on) : Nearest(now, up, kTapReach);
  if (!d) return;
  if (d->drag) return Lift(*d);
  if (on.empty()) TapOn(*d);  // a tap just beside a small button
}

void HelpLayer::Keys(const std::vector<Doable>& now) {
  std::vector<std::string> keys = host::KeysPressed();
  // An Enter while a step is under way waits for it to end, as a held key would.
  if (enterWaits_ && !flight_.on) {
    keys.insert(keys.begin(), "enter");
    enterWaits_ = false;
  }
  for (const std::string& k : keys) {
    if (now.empty()) continue;
    auto it = std::find_if(now.begin(), now.end(), [&](const Doable& d) { return d.name == ring_; });
    if (k == "tab" || k == "right" || k == "down") {
      ring_ = it == now.end() || it + 1 == now.end() ? now.front().name : (it + 1)->name;
    } else if (k == "left" || k == "up") {
      ring_ = it == now.end() || it == now.begin() ? now.back().name : (it - 1)->name;
    } else if ((k == "enter" || k == "space") && flight_.on) {
      enterWaits_ = true;
    } else if (k == "enter" || k == "space") {
      const Doable* d = it != now.end() ? &*it : CurrentTarget(now, &finds_);
      if (!d) continue;
      if (!d->drag) TapOn(*d);
      else if (lifted_ == d->name) Fly(*d);
      else {
        Drop();
        Lift(*d);
      }
    }
  }
}

void HelpLayer::Lift(const Doable& d) {
  lifted_ = d.name;
  liftedSlot_ = d.slot;
  if (!d.slot.empty()) {
    liftedSlotAlpha_ = host::GetSpriteColor(d.slot).a;
    if (liftedSlotAlpha_ < 0.3f) host::SetSpriteColor(d.slot, 1, 1, 1, 0.3f);
  }
  host::SetPosition("helpGlow", Flat(d.at));
  // The glow reaches out round the piece: its picture is 2 units across.
  const host::Vec2 hit = host::HitSize(d.name);
  const float g = std::max(1.0f, 0.75f * std::max(hit.x, hit.y));
  host::SetLocalScale("helpGlow", {g, g, 1});
  host::SetSortingOrder("helpGlow", host::HasSprite(d.name) ? host::GetSortingOrder(d.name) - 1 : 0);
  host::SetSpriteColor("helpGlow", 1, 1, 1, kGlowAlpha);
}

void HelpLayer::Drop() {
  if (lifted_.empty()) return;
  // Put back the slot's outline, unless the game has changed it meanwhile.
  if (!liftedSlot_.empty() && host::TryFind(liftedSlot_) && host::GetSpriteColor(liftedSlot_).a == 0.3f)
    host::SetSpriteColor(liftedSlot_, 1, 1, 1, liftedSlotAlpha_);
  lifted_.clear();
  liftedSlot_.clear();
  host::SetSpriteColor("helpGlow", 1, 1, 1, 0);
}

void HelpLayer::Fly(const Doable& d) {
  lifted_.clear();
  liftedSlot_.clear();
  host::SetSpriteColor("helpGlow", 1, 1, 1, 0);
  flight_ = {};
  flight_.on = true;
  flight_.name = d.name;
  flight_.place = d.place;
  flight_.path = d.path;
  flight_.at = Flat(d.at);
}

void HelpLayer::TapOn(const Doable& d) {
  flight_ = {};
  flight_.on = true;
  flight_.tap = true;
  flight_.name = d.name;
  flight_.at = Flat(d.at);
}

void HelpLayer::StepFlight(const std::vector<Doable>& now) {
  Flight& f = flight_;
  if (!f.on) return;
  auto release = [&] {
    host::InjectRelease();
    ++ownReleases_;
  };
  const Doable* d = Named(now, f.name);
  if (f.frame++ == 0) {
    // A finger down wins; so does a piece that has gone meanwhile.
    if (host::GetPointerActivity().held || !d) return void(f.on = false);
    f.at = Flat(d->at);
    host::InjectPress(Screen(f.at));
    ++ownPresses_;
    return;
  }
  if (f.frame == 2) {
    // Our press landed on something else (the target moved on in that frame):
    // let go and try again, a few times.
    const host::PointerActivity a = host::GetPointerActivity();
    if (NameOn(a.pressOn) != f.name) {
      release();
      f.frame = 0;
      if (++f.tries >= kTries) f.on = false;
      return;
    }
  }
  if (f.tap) {
    release();
    f.on = false;
    return;
  }
  if (f.leg < f.path.size()) {
    const host::Vec3 to = Flat(f.path[f.leg]);
    const host::Vec3 gap = to - f.at;
    const float step = kFlySpeed * host::DeltaTime();
    const float dist = host::Length(gap);
    f.at = dist <= step ? to : f.at + gap * (step / dist);
    if (dist <= step) ++f.leg;
    host::InjectMove(Screen(f.at));
    return;
  }
  // There: held until the piece is placed or its step is done.
  f.held += host::DeltaTime();
  if (!d || d->place != f.place || f.held > kHoldLimit) {
    release();
    f.on = false;
  }
}

void HelpLayer::PlaceRing(const std::vector<Doable>& now) {
  if (!lifted_.empty()) {
    if (const Doable* l = Named(now, lifted_)) host::SetPosition("helpGlow", Flat(l->at));
    else Drop();
  }
  const Doable* r = ring_.empty() ? nullptr : Named(now, ring_);
  host::SetSpriteColor("helpRing", 1, 1, 1, r ? 1.0f : 0.0f);
  if (r) {
    // Round what Enter touches: the ring's picture is 1.8 units across.
    const host::Vec2 hit = host::HitSize(r->name);
    const float k = std::max(0.8f, 0.7f * std::max(hit.x, hit.y));
    host::SetPosition("helpRing", Flat(r->at));
    host::SetLocalScale("helpRing", {k, k, 1});
  }
}

}  // namespace game::help
