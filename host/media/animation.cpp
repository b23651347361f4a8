/*
 * Plays keyframed clips on an object and its children, and moves particles by simple steps. A
 * captured pose records the whole subtree; restoring it puts that back and selects the default
 * state, while playing a state rewinds its clip and shows the first keys at once. Each animator
 * step advances the time, writes the tracks, then calls the events it passed, so handlers see the
 * new pose. Particle systems are separate: starting one sets how many particles it owes, and each
 * step emits from that debt, then moves and ages the live ones.
 */
#include "host/media/animation.h"

#include "host/core/quote.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/core/boundary.h"

namespace host {

namespace {

// Needs at least one key, in time order; times outside the range hold the end values. Keys (0, 2)
// and (0.5, 6) at t = 0.125 give 2 + 4 * 0.25 = 3.
float Sample(const std::vector<Keyframe>& keys, float t) {
  if (t <= keys.front().t) return keys.front().v;
  if (t >= keys.back().t) return keys.back().v;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      float span = b.t - a.t;
      return span <= 0 ? b.v : a.v + (b.v - a.v) * (t - a.t) / span;
    }
  return keys.back().v;
}

void Apply(World& w, Object& o, const AnimTrack& tr, float t) {
  Object* target = tr.path.empty() ? &o : w.FindChild(o, tr.path);
  // A track whose child is not found is skipped, so the clip's other tracks still play.
  if (!target) return;
  float v = Sample(tr.keys, t);
  const std::string& p = tr.property;
  // Whole vectors are read first because each track changes one component and must keep the
  // others.
  Vec3 pos = target->localPosition(), euler = target->localEuler(), scale = target->localScale();
  if (p == "position.x") pos.x = v, target->SetLocalPosition(pos);
  else if (p == "position.y") pos.y = v, target->SetLocalPosition(pos);
  else if (p == "position.z") pos.z = v, target->SetLocalPosition(pos);
  else if (p == "rotation.z") euler.z = v, target->SetLocalEuler(euler);
  else if (p == "scale.x") scale.x = v, target->SetLocalScale(scale);
  else if (p == "scale.y") scale.y = v, target->SetLocalScale(scale);
  else if (p == "alpha") {
    if (target->sprite) target->sprite->color.a = v;
  } else if (p == "active") {
    w.SetActive(*target, v >= 0.5f);
  }
}

void Collect(World& w, Object& o, std::vector<Animator::Pose>& out) {
  out.push_back({o.id(), o.localPosition(), o.localEuler(), o.localScale(), o.sprite ? o.sprite->color.a : 1.0f,
                 o.activeSelf()});
  for (ObjectId c : o.children())
    if (Object* co = w.Get(c)) Collect(w, *co, out);
}

}  // namespace

void CaptureDefaultPose(World& w, Object& o) {
  if (!o.animator) return;
  o.animator->defaultPose.clear();
  Collect(w, o, o.animator->defaultPose);
}

void RestoreDefaultPose(World& w, Object& o) {
  if (!o.animator) return;
  for (const auto& p : o.animator->defaultPose)
    if (Object* t = w.Get(p.id)) {
      t->SetLocalPosition(p.pos);
      t->SetLocalEuler(p.rot);
      t->SetLocalScale(p.scale);
      if (t->sprite) t->sprite->color.a = p.alpha;
      // The animated object's own active flag is left as it is; only its descendants get theirs
      // back.
      if (t != &o) w.SetActive(*t, p.active);
    }
  Animator& a = *o.animator;
  a.current = a.defaultState;
  a.time = 0;
  a.finished = a.current.empty();
}

void PlayState(World& w, Object& o, const std::string& state) {
  Animator& a = *o.animator;
  auto it = a.states.find(state);
  // Thrown before anything changes, so an unknown name leaves the current state playing.
  if (it == a.states.end()) throw HostError("animator on " + Quote(o.name) + " has no state " + Quote(state));
  a.current = state;
  a.time = 0;
  a.finished = false;
  for (const AnimTrack& tr : it->second.tracks) Apply(w, o, tr, 0);
}

void StepAnimator(World& w, Object& o, float dt) {
  Animator& a = *o.animator;
  if (!a.enabled || a.current.empty() || a.finished) return;
  auto it = a.states.find(a.current);
  if (it == a.states.end()) return;
  const AnimClip& clip = it->second;
  // A copy, because a handler called below may change the animator's current state.
  const std::string state = a.current;
  float before = a.time;
  float after = before + dt;
  // Events in (before, after], wrapping for looping clips.
  std::vector<std::string> due;
  // Each lap shifts the event times by one clip length. With length 1, a step from 0.9 to 1.3
  // finds an event at 0.2 on lap 1, as 1.2. Events beyond the fourth lap are not called.
  for (int lap = 0; lap < 4; ++lap) {
    float lapStart = lap * clip.length;
    for (const AnimEvent& e : clip.events) {
      float et = lapStart + e.time;
      if ((et > before || (before == 0 && et == 0)) && et <= after) due.push_back(e.method);
    }
    if (!clip.loop || after < lapStart + clip.length) break;
  }
  if (clip.loop) {
    a.time = std::fmod(after, clip.length);
  } else {
    a.time = std::min(after, clip.length);
    if (after >= clip.length) a.finished = true;
  }
  for (const AnimTrack& tr : clip.tracks) Apply(w, o, tr, a.time);
  ObjectId id = o.id();
  for (const std::string& m : due) {
    Object* self = w.Get(id);
    if (!self || !self->animator || self->animator->current != state) break;  // the event changed the state
    // Ids rather than pointers, since a handler may add or destroy behaviours during the loop.
    std::vector<BehaviourId> ids;
    for (auto& b : self->behaviours()) ids.push_back(b->id());
    bool handled = false;
    for (BehaviourId bid : ids) {
      Behaviour* b = w.Get(bid);
      if (!b || b->destroying() || !b->kind().methods.count(m)) continue;
      handled = true;
      Guard([&] { return "animation event " + m + " on " + Quote(self->name); }, [&] { b->Call(m); });
    }
    if (!handled) Diag("animation event " + m + " on " + Quote(self->name) + ": no behaviour publishes it");
  }
}

// Particles ------------------------------------------------------------------

void StartParticles(ParticleSystem& p) {
  p.playing = true;
  p.time = 0;
  // A burst owes its full count at once; a loop builds its debt up over time.
  p.emitDebt = p.loop ? 0 : static_cast<float>(p.count);
}

void StepParticles(ParticleSystem& p, Vec3 origin, float dt, std::mt19937_64& rng) {
  static const Color palette[] = {{1, 0.82f, 0.4f, 1}, {0.94f, 0.29f, 0.29f, 1}, {0.31f, 0.56f, 0.97f, 1},
                                  {0.48f, 0.79f, 0.44f, 1}, {1, 0.55f, 0.81f, 1}, {0.49f, 0.37f, 1, 1}};
  const bool colourful = p.preset == "confetti" || p.preset == "fireworks";
  std::vector<Particle>& all = p.particles;
  if (p.playing) {
    p.time += dt;
    if (p.loop) p.emitDebt += p.count * dt;
    int n = static_cast<int>(p.emitDebt);
    // The fraction carries over: 30 a second at dt 0.02 owes 0.6, then 1.2, which emits one and
    // keeps 0.2.
    p.emitDebt -= n;
    // Particles over the limit are dropped, not postponed, as their debt is already paid.
    n = std::min(n, kMaxParticles - static_cast<int>(all.size()));
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < n; ++i) {
      // Six draws a particle, in this order: turn, speed, life, size, spin, colour.
      const float turn = unit(rng), pace = unit(rng), life = unit(rng), size = unit(rng), spin = unit(rng),
                  hue = unit(rng);
      const float angle = (p.direction + (turn - 0.5f) * p.spread) * (3.14159265f / 180);
      const float speed = p.speed * (0.5f + pace);
      Particle q;
      q.pos = {origin.x, origin.y, 0};
      q.vel = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
      q.life = p.lifetime * (0.6f + 0.8f * life);
      q.size = p.size * (0.6f + 0.8f * size);
      q.spin = (spin - 0.5f) * 360;
      // Rounding can make a float draw come out as 1, so the index is capped at the last colour.
      q.color = colourful ? palette[std::min(static_cast<int>(hue * 6), 5)] : p.color;
      all.push_back(q);
    }
    // Ends emission only; live particles go on until their life runs out.
    if (!p.loop && p.time >= p.duration) p.playing = false;
  }
  const float fall = p.gravity * dt;
  // The cap stops a long step from turning the velocity backwards.
  const float keep = p.preset == "smoke" ? 1 - std::min(1.0f, 1.5f * dt) : 1;  // smoke slows down
  for (Particle& q : all) {
    q.vel = {q.vel.x * keep, (q.vel.y - fall) * keep, 0};
    q.pos = {q.pos.x + q.vel.x * dt, q.pos.y + q.vel.y * dt, 0};
    q.age += dt;
    q.angle += q.spin * dt;
  }
  std::erase_if(all, [](const Particle& q) { return q.age >= q.life; });
}

}  // namespace host
