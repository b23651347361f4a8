#include "host/media/animation.h"

#include "host/core/quote.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/core/boundary.h"

namespace host {

namespace {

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
  if (!target) return;
  float v = Sample(tr.keys, t);
  const std::string& p = tr.property;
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
  const std::string state = a.current;
  float before = a.time;
  float after = before + dt;
  // Events in (before, after], wrapping for looping clips.
  std::vector<std::string> due;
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
  p.emitDebt = p.loop ? 0 : static_cast<float>(p.count);
}

namespace {

// Directions in whole steps of a turn, and the cosine and sine of each: a
// particle's direction is the nearest step turned by the rest, to second
// order, which is within a few parts in ten million of the exact turn.
constexpr int kTurnSteps = 256;
struct TurnTable {
  float cos[kTurnSteps], sin[kTurnSteps];
  TurnTable() {
    for (int i = 0; i < kTurnSteps; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / kTurnSteps;
      cos[i] = static_cast<float>(std::cos(a));
      sin[i] = static_cast<float>(std::sin(a));
    }
  }
};
// Built before the game starts: built at its first use, it made the first
// burst of the run the slowest frame of its scene.
const TurnTable kTurns;

// The nearest whole step of `degrees` (as an index into the table) and the
// rest, in radians: any size with Whole = int64_t; with int32_t, which the
// compiler runs several at a time, below a billion degrees. Both give the same
// values where both apply.
template <class Whole>
void Step(float degrees, int& index, float& rest) {
  const float steps = degrees * (kTurnSteps / 360.0f);
  const Whole nearest = static_cast<Whole>(steps + (steps >= 0 ? 0.5f : -0.5f));
  rest = (steps - static_cast<float>(nearest)) * (2 * 3.14159265f / kTurnSteps);  // at most half a step
  index = static_cast<int>(nearest & (kTurnSteps - 1));
}

// Velocities for n particles (n at most kBlock) from their turn and speed
// draws. Each pass but the table lookup runs several particles at a time.
constexpr size_t kBlock = 128;
template <class Whole>
void Aim(size_t n, const float* __restrict turn, const float* __restrict pace, float direction, float spread,
         float speed, float* __restrict vx, float* __restrict vy) {
  int index[kBlock];
  float d[kBlock], c0[kBlock], s0[kBlock];
  for (size_t i = 0; i < n; ++i) Step<Whole>(direction + (turn[i] - 0.5f) * spread, index[i], d[i]);
  for (size_t i = 0; i < n; ++i) c0[i] = kTurns.cos[index[i]], s0[i] = kTurns.sin[index[i]];
  for (size_t i = 0; i < n; ++i) {
    const float near1 = 1 - 0.5f * d[i] * d[i];
    const float c = c0[i] * near1 - s0[i] * d[i], s = s0[i] * near1 + c0[i] * d[i];
    const float sp = speed * (0.5f + pace[i]);
    vx[i] = c * sp;
    vy[i] = s * sp;
  }
}

// Moves n particles one step; returns how many are spent. Each array is its
// own, so the compiler runs this loop several particles at a time. Only a
// system that slows its particles (keep below 1) changes their sideways speed;
// the others leave it, which gives the same values as multiplying by 1.
template <bool Slows>
int Move(size_t n, float* __restrict x, float* __restrict y, float* __restrict vx, float* __restrict vy,
         float* __restrict age, float* __restrict angle, const float* __restrict life, const float* __restrict spin,
         float dt, float fall, float keep) {
  int spent = 0;
  for (size_t i = 0; i < n; ++i) {
    const float u = Slows ? vx[i] * keep : vx[i], v = Slows ? (vy[i] - fall) * keep : vy[i] - fall;
    if (Slows) vx[i] = u;
    vy[i] = v;
    x[i] += u * dt;
    y[i] += v * dt;
    const float a = age[i] + dt;
    age[i] = a;
    angle[i] += spin[i] * dt;
    spent += a >= life[i] ? 1 : 0;
  }
  return spent;
}

// Starting values for particles [first, first + n) of a burst, a block at a
// time: the draws in one pass, then each field in a plain loop of its own,
// which the compiler runs several particles at a time. Particle k takes draw
// k, as one particle at a time would.
void Emit(const ParticleSystem& p, ParticleList& all, size_t first, size_t n, Vec3 origin, bool colourful,
          FastRandom& rng) {
  static const Color palette[] = {{1, 0.82f, 0.4f, 1}, {0.94f, 0.29f, 0.29f, 1}, {0.31f, 0.56f, 0.97f, 1},
                                  {0.48f, 0.79f, 0.44f, 1}, {1, 0.55f, 0.81f, 1}, {0.49f, 0.37f, 1, 1}};
  const float direction = p.direction, spread = p.spread, speed = p.speed, lifetime = p.lifetime, size = p.size;
  // Every turn is within direction +- spread / 2.
  const bool small = std::fabs(direction) + std::fabs(spread) < 1e9f;
  for (size_t done = 0; done < n; done += kBlock) {
    const size_t m = std::min(kBlock, n - done), at = first + done;
    // One draw a particle, its halves apart; then each value over the block.
    uint32_t high[kBlock], low[kBlock];
    for (size_t i = 0; i < m; ++i) {
      const uint64_t d = rng.Next();
      high[i] = static_cast<uint32_t>(d >> 32);
      low[i] = static_cast<uint32_t>(d);
    }
    float u[6][kBlock];
    for (int k = 0; k < 6; ++k) {
      const FastRandom::Field& f = FastRandom::kParticle[k];
      const uint32_t* __restrict half = f.high ? high : low;
      for (size_t i = 0; i < m; ++i) u[k][i] = FastRandom::Unit(half[i], f);
    }
    if (small)
      Aim<int32_t>(m, u[0], u[1], direction, spread, speed, all.vx.data() + at, all.vy.data() + at);
    else
      Aim<int64_t>(m, u[0], u[1], direction, spread, speed, all.vx.data() + at, all.vy.data() + at);
    float* __restrict x = all.x.data() + at;
    float* __restrict y = all.y.data() + at;
    float* __restrict age = all.age.data() + at;
    float* __restrict angle = all.angle.data() + at;
    for (size_t i = 0; i < m; ++i) x[i] = origin.x, y[i] = origin.y, age[i] = 0, angle[i] = 0;
    float* __restrict life = all.life.data() + at;
    float* __restrict sz = all.size.data() + at;
    float* __restrict spin = all.spin.data() + at;
    for (size_t i = 0; i < m; ++i) life[i] = lifetime * (0.6f + 0.8f * u[2][i]);
    for (size_t i = 0; i < m; ++i) sz[i] = size * (0.6f + 0.8f * u[3][i]);
    for (size_t i = 0; i < m; ++i) spin[i] = (u[4][i] - 0.5f) * 360;
    Color* color = all.color.data() + at;
    if (colourful)
      for (size_t i = 0; i < m; ++i) color[i] = palette[std::min(static_cast<int>(u[5][i] * 6), 5)];
    else
      std::fill(color, color + m, p.color);
  }
}

}  // namespace

void StepParticles(ParticleSystem& p, Vec3 origin, float dt, FastRandom& rng) {
  // The preset is asked once, not for every particle of every frame.
  const bool colourful = p.preset == "confetti" || p.preset == "fireworks";
  const bool smoke = p.preset == "smoke";
  ParticleList& all = p.particles;
  if (p.playing) {
    p.time += dt;
    if (p.loop) p.emitDebt += p.count * dt;
    int n = static_cast<int>(p.emitDebt);
    p.emitDebt -= n;
    n = std::min(n, 2000 - static_cast<int>(all.count()));
    if (n > 0) {
      const size_t first = all.count();
      // A burst grows the lists once, not by doubling a few particles at a time.
      if (all.x.capacity() < first + n) all.reserve(std::max(first + n, 2 * all.x.capacity()));
      all.resize(first + n);
      Emit(p, all, first, static_cast<size_t>(n), origin, colourful, rng);
    }
    if (!p.loop && p.time >= p.duration) p.playing = false;
  }
  const float fall = p.gravity * dt;
  const float keep = smoke ? 1 - std::min(1.0f, 1.5f * dt) : 1;  // smoke slows down; 1 leaves a speed exact
  // Particles move in the picture's plane; this is most of a busy frame.
  const size_t n = all.count();
  const float* age = all.age.data();
  const float* life = all.life.data();
  const int spent = (keep != 1 ? Move<true> : Move<false>)(n, all.x.data(), all.y.data(), all.vx.data(), all.vy.data(),
                                                          all.age.data(), all.angle.data(), life, all.spin.data(), dt,
                                                          fall, keep);
  if (spent == 0) return;
  // Spent particles are few in a frame: the runs of live ones between them
  // move down whole, field by field, keeping the order. The oldest come first,
  // so once the last spent one is passed the rest is one run, not looked at.
  size_t out = 0, i = 0, left = static_cast<size_t>(spent);
  while (i < n) {
    while (i < n && age[i] >= life[i]) ++i, --left;
    const size_t from = i;
    if (left == 0)
      i = n;
    else
      while (i < n && age[i] < life[i]) ++i;
    if (from != out && from != i)
      all.EachField([&](auto& field) { std::copy(field.begin() + from, field.begin() + i, field.begin() + out); });
    out += i - from;
  }
  all.resize(out);
}

}  // namespace host
