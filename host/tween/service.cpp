#include "host/tween/service.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "host/core/boundary.h"
#include "host/core/world.h"
#include "host/tween/curves.h"

// Tweens live in one array in start order: the order a frame steps them in,
// and so the order of their completion calls. Each object's tweens are chained
// through the array from a head kept by object slot, so that stop, pause,
// resume and the same-kind check visit that object's tweens, not the world's.
// Stopped and finished tweens are only marked (a chain keeps them until then);
// once a quarter of the array is marked, it is squeezed between frames and the
// chains are linked anew.
//
// Re-entrancy: completion methods run in the middle of a frame's walk and may
// start, pause, resume or stop tweens. Tweens started then wait in a side list,
// so that the array never moves under the walk, and join it after the walk at
// the places their chains already name: they begin counting in the next Update.

namespace host {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// A looping tween finishes at most this many cycles in one Update; a longer
// stall drops the extra whole cycles instead of calling the method hundreds of times.
constexpr int kMaxCyclesPerUpdate = 64;

// The request as given, for the same-arguments check.
struct Request {
  Vec3 target;  // named axes only; others 0
  float t = 0, speed = 0, d = 0;
  Ease ease = Ease::Default;
  Loop loop = Loop::None;
  uint8_t mask = 0;  // bit 0 x, 1 y, 2 z
  bool local = false;
  const std::string* then = nullptr;  // the completion name, kept where it lives; none: null
  BehaviourId caller;
  friend bool operator==(const Request&, const Request&) = default;
};

struct Tween {
  ObjectId obj;
  uint32_t next = kNone;  // the object's next older tween, by place in the array
  TweenKind kind = TweenKind::Move;
  Ease ease = Ease::Linear;  // resolved, never Default
  bool pending = true;       // still in its delay
  bool paused = false;
  bool dead = false;  // stopped, finished, or its object is gone
  bool backward = false;  // pingPong: on the way back
  double begin = 0;  // pending: when the delay ends; else when this cycle or leg began
  double held = 0;   // paused: clock - begin at the pause
  float duration = 0;
  float inv = 0;  // 1 / duration, 0 for a zero duration
  Vec3 from, to;  // punch: from unused, to = amplitude
  Vec3 punched;   // punch: the offset it has added so far
  Request req;
};

inline float Axis(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline float& Axis(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Writes the named axes of `v` into `dst`.
inline void Masked(Vec3& dst, const Vec3& v, uint8_t mask) {
  if (mask & 1) dst.x = v.x;
  if (mask & 2) dst.y = v.y;
  if (mask & 4) dst.z = v.z;
}

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float e) {
  return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e};
}

// Shortest way per axis, as the game's rotate lines expect (from 0, -1080 gives -720).
float ShortestTarget(float start, float end) {
  const float d = end - start;
  if (d < -180.0f) return start + (360.0f - start + end);
  if (d > 180.0f) return start - (360.0f - end + start);
  return end;
}

}  // namespace

struct TweenService::Impl {
  // Room for a busy stage's tweens, so that starting one allocates nothing.
  explicit Impl(World& w) : world(w) {
    tweens.reserve(256);
    incoming.reserve(64);
    first.assign(1024, kNone);  // by object slot: more objects than a scene has
  }

  World& world;
  double clock = 0;  // sum of every Update's dt
  std::vector<Tween> tweens;    // start order; marked ones stay until the squeeze
  std::vector<Tween> incoming;  // started during Update; they follow `tweens`
  std::vector<uint32_t> first;  // by object slot index: its newest tween, or kNone
  size_t live = 0, marked = 0;
  bool updating = false;

  // A completion name is kept as the caller's method table spells it, so
  // starting a tween copies no string. A name the table lacks (its call will
  // fail with a diagnostic) is kept here; a deque keeps references stable.
  std::deque<std::string> unknown;
  std::map<std::string, const std::string*, std::less<>> unknownIndex;

  const std::string* NameOf(std::string_view name, BehaviourId caller) {
    if (name.empty()) return nullptr;
    if (const Behaviour* b = world.Get(caller)) {
      auto it = b->kind().methods.find(name);
      if (it != b->kind().methods.end()) return &it->first;
    }
    auto it = unknownIndex.find(name);
    if (it != unknownIndex.end()) return it->second;
    const std::string* kept = &unknown.emplace_back(name);
    unknownIndex.emplace(*kept, kept);
    return kept;
  }

  // The tween at place i of the array, or of the side list after it.
  Tween& At(uint32_t i) { return i < tweens.size() ? tweens[i] : incoming[i - tweens.size()]; }

  void Kill(Tween& t) {
    if (t.dead) return;
    t.dead = true;
    --live;
    ++marked;
  }

  // Calls f(tween) for every live tween of the object.
  template <class F>
  void ForEachOf(ObjectId obj, F&& f) {
    if (obj.index >= first.size()) return;
    for (uint32_t i = first[obj.index]; i != kNone;) {
      Tween& t = At(i);
      i = t.next;
      if (!t.dead && t.obj == obj) f(t);
    }
  }

  // The value a tween drives and its write: with Put, the only places the
  // service touches a transform. Moves in world values and rotations go
  // through the parent chain (a root's world values are its local ones).
  Vec3 Current(const Tween& t, const Object& o) const {
    switch (t.kind) {
      case TweenKind::Move: return t.req.local || !o.parent().valid() ? o.localPosition() : world.WorldPosition(o);
      case TweenKind::Scale: return o.localScale();
      case TweenKind::Rotate: return o.parent().valid() ? world.WorldEuler(o) : o.localEuler();
      case TweenKind::Punch: return o.localPosition();
    }
    return {};
  }
  void Write(const Tween& t, Object& o, const Vec3& v) {
    switch (t.kind) {
      case TweenKind::Move:
        if (t.req.local || !o.parent().valid())
          o.SetLocalPosition(v);
        else
          world.SetWorldPosition(o, v);
        break;
      case TweenKind::Scale: o.SetLocalScale(v); break;
      case TweenKind::Rotate:
        if (o.parent().valid())
          world.SetWorldEuler(o, v);
        else
          o.SetLocalEuler(v);
        break;
      case TweenKind::Punch: o.SetLocalPosition(v); break;
    }
  }
  // Writes the named axes of a move, scale or rotate value.
  void Put(const Tween& t, Object& o, const Vec3& v) {
    Vec3 w = v;
    if (t.req.mask != 7) {
      w = Current(t, o);
      Masked(w, v, t.req.mask);
    }
    Write(t, o, w);
  }

  float Elapsed(const Tween& t) const { return static_cast<float>(clock - t.begin); }

  // The delay is over: the conflict check, then the start values. False: the
  // tween is dropped (an equal one already runs).
  bool Begin(Tween& t, Object& o) {
    bool drop = false;
    Vec3 punched{};
    ForEachOf(t.obj, [&](Tween& other) {
      if (drop || &other == &t || other.kind != t.kind || other.pending) return;
      if (other.req == t.req) {
        drop = true;
        return;
      }
      punched = punched + other.punched;
      Kill(other);
    });
    if (drop) return false;
    // A punch that cuts in takes over the offset of the one it replaces, so
    // repeated punches do not walk the object away.
    t.punched = punched;

    const Vec3 cur = t.kind == TweenKind::Punch ? Vec3{} : Current(t, o);
    t.from = cur;
    t.to = cur;
    for (int i = 0; i < 3; ++i) {
      if (!(t.req.mask & (1 << i))) continue;
      float end = Axis(t.req.target, i);
      if (t.kind == TweenKind::Rotate) end = ShortestTarget(Axis(cur, i), end);
      Axis(t.to, i) = end;
    }

    float dur = t.req.t > 0 ? t.req.t : 0;
    if (t.kind != TweenKind::Punch && t.req.speed > 0) dur = Length(t.to - t.from) / t.req.speed;
    t.duration = dur;
    t.inv = dur > 0 ? 1.0f / dur : 0.0f;
    t.pending = false;
    return true;
  }

  // Puts the object where the tween says for curve value `e`.
  void Apply(Tween& t, Object& o, float e) {
    if (t.kind != TweenKind::Punch) {
      Put(t, o, Lerp(t.from, t.to, e));
      return;
    }
    // Only the change of the offset since the last frame is added, so whatever
    // else moves the object keeps its say over the base position.
    Vec3 off{};
    Masked(off, t.to * curves::PunchShape(e), t.req.mask);
    Write(t, o, Current(t, o) + (off - t.punched));
    t.punched = off;
  }

  // Curve value at the tween's current time.
  float CurveNow(const Tween& t) const {
    float v = Elapsed(t) * t.inv;
    if (t.backward) v = 1.0f - v;
    // A punch runs its shake on the eased time; "ease punch" means the bare shake.
    if (t.kind == TweenKind::Punch && t.ease == Ease::Punch) return v;
    return curves::CurveIn01(t.ease, std::clamp(v, 0.0f, 1.0f));
  }

  // Exact end of a cycle or leg: the target, or the start when a pingPong leg
  // comes back; a punch ends with no offset.
  void ApplyEnd(Tween& t, Object& o, bool atStart) {
    if (t.kind == TweenKind::Punch)
      Apply(t, o, 0.0f);
    else
      Put(t, o, atStart ? t.from : t.to);
  }

  void Complete(const Tween& t) {
    if (!t.req.then) return;
    Behaviour* b = world.Get(t.req.caller);
    if (!b || b->destroying()) return;
    const std::string& name = *t.req.then;
    Guard([&] { return "tween completion " + name; }, [&] { b->Call(name); });
  }

  // The tween reached the end of its duration. Completions may start tweens,
  // but those go to `incoming`, so `t` stays where it is.
  void Finish(Tween& t, Object& o) {
    if (t.req.loop == Loop::None) {
      ApplyEnd(t, o, false);
      Kill(t);
      Complete(t);
      return;
    }
    for (int cycles = 0; Elapsed(t) >= t.duration; ++cycles) {
      if (cycles == kMaxCyclesPerUpdate) {
        t.begin = clock - std::fmod(clock - t.begin, static_cast<double>(t.duration));
        break;
      }
      Object* obj = world.Get(t.obj);
      if (!obj) {
        Kill(t);
        return;
      }
      ApplyEnd(t, *obj, t.backward);
      // A zero-length cycle: one per Update.
      t.begin = t.duration > 0 ? t.begin + t.duration : clock;
      if (t.req.loop == Loop::PingPong) t.backward = !t.backward;
      Complete(t);
      if (t.dead || t.paused) return;  // the method stopped or paused it
      if (t.duration == 0) return;
    }
    if (Object* obj = world.Get(t.obj))
      Apply(t, *obj, CurveNow(t));
    else
      Kill(t);
  }

  // Brings one tween up to the clock; may kill it.
  void Step(Tween& t) {
    Object* o = world.Get(t.obj);
    if (!o) {
      Kill(t);
      return;
    }
    if (t.paused) return;
    if (t.pending) {
      if (clock < t.begin) return;
      if (!Begin(t, *o)) {
        Kill(t);
        return;
      }
    }
    if (Elapsed(t) >= t.duration) {
      Finish(t, *o);
      return;
    }
    Apply(t, *o, CurveNow(t));
  }

  // Drops the marked tweens and links the chains anew. Not during Update.
  void Squeeze() {
    for (const Tween& t : tweens) first[t.obj.index] = kNone;
    size_t w = 0;
    for (size_t r = 0; r < tweens.size(); ++r) {
      if (tweens[r].dead) continue;
      if (w != r) tweens[w] = tweens[r];
      Tween& t = tweens[w];
      t.next = first[t.obj.index];
      first[t.obj.index] = static_cast<uint32_t>(w);
      ++w;
    }
    tweens.resize(w);
    marked = 0;
  }
};

TweenService::TweenService(World& world) : impl_(std::make_unique<Impl>(world)) {}
TweenService::~TweenService() = default;

void TweenService::Start(TweenKind kind, ObjectId target, Axes axes, TweenOpts opts, BehaviourId caller) {
  Impl& m = *impl_;
  Object* o = m.world.Get(target);
  if (!o) return;

  Tween t;
  t.obj = target;
  t.kind = kind;
  Ease ease = opts.ease;
  if (ease == Ease::Default) ease = kind == TweenKind::Punch ? curves::kDefaultPunchEase : curves::kDefaultEase;
  t.ease = ease;
  Request& r = t.req;
  const std::optional<float>* ax[3] = {&axes.x, &axes.y, &axes.z};
  for (int i = 0; i < 3; ++i)
    if (ax[i]->has_value()) {
      r.mask |= static_cast<uint8_t>(1 << i);
      Axis(r.target, i) = **ax[i];
    }
  r.t = opts.t;
  r.speed = opts.speed;
  r.d = opts.d;
  r.ease = opts.ease;
  r.loop = opts.loop;
  r.local = kind == TweenKind::Move && axes.local;
  r.then = m.NameOf(opts.then, caller);
  r.caller = caller;

  // Inside Update the clock already holds this frame's time, so a tween started
  // by a completion counts from the next Update, as does one started before it.
  if (opts.d > 0) {
    t.begin = m.clock + opts.d;
  } else {
    t.begin = m.clock;
    if (!m.Begin(t, *o)) return;
  }
  if (target.index >= m.first.size()) m.first.resize(std::max<size_t>(target.index + 1, 2 * m.first.size()), kNone);
  const auto place = static_cast<uint32_t>(m.tweens.size() + m.incoming.size());
  t.next = m.first[target.index];
  m.first[target.index] = place;
  ++m.live;
  (m.updating ? m.incoming : m.tweens).push_back(t);
}

void TweenService::Pause(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Tween& t) {
    if (t.paused) return;
    t.paused = true;
    t.held = m.clock - t.begin;
  });
}

void TweenService::Resume(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Tween& t) {
    if (!t.paused) return;
    t.paused = false;
    t.begin = m.clock - t.held;
  });
}

void TweenService::Stop(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Tween& t) { m.Kill(t); });
}

void TweenService::Update(float dt) {
  Impl& m = *impl_;
  if (m.updating) return;  // a completion cannot run the tweens again
  if (dt > 0) m.clock += dt;
  m.updating = true;
  // The array does not grow during the walk (starts go to `incoming`), so the
  // reference each step holds stays good through its completion calls.
  const size_t n = m.tweens.size();
  for (size_t i = 0; i < n; ++i) {
    // Asks for the object sixteen tweens ahead: tweens restarted by a stage's
    // steps reach the end of the array, so the walk meets their objects out of
    // order. At 100,000 tweens with 0.5 % restarted a frame (tween_mix_bench)
    // this takes a tween-update from about 43 ns to 33.
    if (i + 16 < n) m.world.Prefetch(m.tweens[i + 16].obj);
    if (!m.tweens[i].dead) m.Step(m.tweens[i]);
  }
  m.tweens.insert(m.tweens.end(), m.incoming.begin(), m.incoming.end());
  m.incoming.clear();
  m.updating = false;
  if (m.marked > m.tweens.size() / 4) m.Squeeze();
}

void TweenService::DropDead() {
  Impl& m = *impl_;
  for (std::vector<Tween>* list : {&m.tweens, &m.incoming})
    for (Tween& t : *list)
      if (!m.world.Get(t.obj)) m.Kill(t);
  if (!m.updating) m.Squeeze();
}

void TweenService::Clear() {
  Impl& m = *impl_;
  if (m.updating) {
    for (std::vector<Tween>* list : {&m.tweens, &m.incoming})
      for (Tween& t : *list) m.Kill(t);
    return;
  }
  m.tweens.clear();
  std::fill(m.first.begin(), m.first.end(), kNone);
  m.live = m.marked = 0;
}

size_t TweenService::Count() const { return impl_->live; }

}  // namespace host
