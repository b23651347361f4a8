// Tween cost on the kind of work a stage gives the service, at scale. The mix:
// every curve (the default too), interleaved in start order; move, scale,
// rotate and punch; a quarter of the objects are children of turned, scaled
// parents, and half of the moves on them go by world values; loops and
// pingPongs; delays; every fourth tween calls a completion method at the end
// of each cycle. And every frame, before the tweens step, as a stage's steps
// do: a share of the live tweens is started anew on their objects (every other
// one after a stop, the rest replacing the running one through the same-kind
// rule; a third of them after a delay), as many objects are paused, and those
// paused half a second before are resumed. The share is the second argument,
// in tweens per 10,000 a frame.
//
// The same tweens and the same requests run three ways over the same objects
// in one run:
//   Service  the host's tween service;
//   Plain    a plain loop over one record per object (and one for a delayed
//            replacement), a switch per tween: the floor to compare with;
//   Tweeny   the plain loop's bookkeeping with the tweeny library's tweens
//            (when its header is found).
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/core/behaviour.h"
#include "host/core/world.h"
#include "host/tween/curves.h"
#include "host/tween/service.h"

#if __has_include(<tweeny/tweeny.h>)
#include <tweeny/tweeny.h>
#define BRICKLING_HAVE_TWEENY 1
#endif

namespace {

using namespace host;

constexpr float kDt = 1.0f / 60.0f;
long g_completions = 0;

class MixCaller : public Behaviour {
 public:
  void Cycle() { ++g_completions; }
};
Register<MixCaller> reg("MixCaller", [](KindBuilder<MixCaller>& k) { k.Method("Cycle", &MixCaller::Cycle); });

// Every curve the game may name; the service's own spring and punch included.
constexpr int kCurves = static_cast<int>(Ease::Punch);  // Linear .. Spring

// One tween request of the mix, as all three runners see it.
struct Plan {
  uint32_t at;  // the object's place in Mix::objs
  TweenKind kind;
  Ease ease;
  Loop loop;
  bool local;      // move by local values (only matters under a parent)
  bool completes;  // calls Cycle at the end of every cycle or leg
  float t, d;
  Vec3 to;
};

// The request that replaces an object's tween on its g-th restart: the same
// kind on the same object, other values.
Plan Restart(Plan p, uint32_t g) {
  p.ease = static_cast<Ease>((static_cast<uint32_t>(p.ease) + g) % (kCurves + 1));  // 0: the default
  p.loop = g % 2 ? Loop::PingPong : Loop::Loop;
  p.completes = g % 4 == 1;
  p.t = 0.5f + static_cast<float>(g % 89) * (2.0f / 88.0f);
  p.d = g % 3 == 0 ? 0.05f + static_cast<float>(g % 5) * 0.1f : 0.0f;
  const float a = static_cast<float>(g % 11) * 0.25f;
  switch (p.kind) {
    case TweenKind::Move: p.to = {p.to.x + a, p.to.y - a, 0}; break;
    case TweenKind::Scale: p.to = {1 + a / 3, 1 + a / 4, 1}; break;
    case TweenKind::Rotate: p.to = {0, 0, p.to.z + 15 * a}; break;
    case TweenKind::Punch: p.to = {0.1f + a / 10, 0.2f, 0}; break;
  }
  return p;
}

// The objects and their first tweens, the same for every runner.
struct Mix {
  World world;
  BehaviourId caller;
  std::vector<ObjectId> objs;
  std::vector<Plan> plans;

  explicit Mix(int n) {
    const ObjectId holder = world.Create("holder");
    caller = world.Attach(*world.Get(holder), *Kinds::Get().Find(std::string_view("MixCaller"))).id();
    ObjectId parent;
    for (int i = 0; i < n; ++i) {
      ObjectId id;
      if (i % 4 == 3) {  // a child; four children to a parent
        if (i % 16 == 3) {
          parent = world.Create("parent" + std::to_string(i));
          Object& p = *world.Get(parent);
          p.SetLocalPosition({static_cast<float>(i % 11), 1, 0});
          p.SetLocalEuler({0, 0, 30});
          p.SetLocalScale({1.5f, 1.5f, 1});
        }
        id = world.Create(std::to_string(i), parent);
      } else {
        id = world.Create(std::to_string(i));
      }
      objs.push_back(id);
      Plan s;
      s.at = static_cast<uint32_t>(i);
      s.kind = static_cast<TweenKind>(i % 4 == 3 ? (i / 4) % 4 : i % 4);
      s.ease = static_cast<Ease>(1 + (i * 7) % kCurves);  // neighbours on different curves
      s.loop = i % 2 ? Loop::PingPong : Loop::Loop;
      // Children are every fourth object and their moves every sixteenth one:
      // every other one of those goes by world values.
      s.local = (i / 16) % 2 == 0;
      s.completes = i % 4 == 1;
      s.t = 0.5f + static_cast<float>(i % 97) * (2.0f / 96.0f);
      s.d = i % 8 == 5 ? 0.25f : 0.0f;
      const float a = static_cast<float>(i % 13), b = static_cast<float>(i % 7) - 3.0f;
      switch (s.kind) {
        case TweenKind::Move: s.to = {a, b, 0}; break;
        case TweenKind::Scale: s.to = {1 + a / 13, 1 + a / 13, 1}; break;
        case TweenKind::Rotate: s.to = {0, 0, 20.0f * b}; break;
        case TweenKind::Punch: s.to = {0.3f, 0.2f, 0}; break;
      }
      plans.push_back(s);
    }
  }
};

// What a frame asks of a runner before its tweens step; the same requests for
// every runner. Objects are picked by a fixed pseudo-random sequence.
struct Churn {
  static constexpr int kHeld = 30;  // frames an object stays paused
  int per10k;
  double due = 0;
  uint32_t rng = 12345;
  uint32_t restarts = 0;
  int frame = 0;
  std::vector<std::vector<uint32_t>> held = std::vector<std::vector<uint32_t>>(kHeld);

  uint32_t Pick(size_t n) {
    rng = rng * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(rng) * n) >> 32);
  }

  // R: Stop(at), Start(const Plan&), Pause(at), Resume(at).
  template <class R>
  void Frame(const Mix& mix, R& r) {
    std::vector<uint32_t>& due_back = held[static_cast<size_t>(frame++ % kHeld)];
    for (uint32_t at : due_back) r.Resume(at);
    due_back.clear();
    due += static_cast<double>(mix.plans.size()) * per10k / 10000.0;
    const int k = static_cast<int>(due);
    due -= k;
    for (int i = 0; i < k; ++i) {
      const uint32_t at = Pick(mix.plans.size());
      const uint32_t g = restarts++;
      if (g % 2 == 0) r.Stop(at);
      r.Start(Restart(mix.plans[at], g));
    }
    for (int i = 0; i < k; ++i) {
      const uint32_t at = Pick(mix.plans.size());
      r.Pause(at);
      due_back.push_back(at);
    }
  }
};

struct ServiceRunner {
  explicit ServiceRunner(Mix& m) : mix(m) {}
  Mix& mix;
  TweenService tweens{mix.world};

  void Start(const Plan& s) {
    Axes axes{.x = s.to.x, .y = s.to.y, .z = s.kind == TweenKind::Rotate ? s.to.z : std::optional<float>{}};
    axes.local = s.local;
    tweens.Start(s.kind, mix.objs[s.at], axes,
                 {.t = s.t, .d = s.d, .ease = s.ease, .loop = s.loop, .then = s.completes ? "Cycle" : ""},
                 mix.caller);
  }
  void Stop(uint32_t at) { tweens.Stop(mix.objs[at]); }
  void Pause(uint32_t at) { tweens.Pause(mix.objs[at]); }
  void Resume(uint32_t at) { tweens.Resume(mix.objs[at]); }
  void Frame() { tweens.Update(kDt); }
};

// What both references do with a tween's value, as the service does: moves
// in local or world values, scales, rotations under a parent in world angles.
void Put(World& w, Object& o, const Plan& s, Vec3 val) {
  switch (s.kind) {
    case TweenKind::Move:
      if (s.local || !o.parent().valid())
        o.SetLocalPosition(val);
      else
        w.SetWorldPosition(o, val);
      break;
    case TweenKind::Scale: o.SetLocalScale(val); break;
    case TweenKind::Rotate:
      if (o.parent().valid())
        w.SetWorldEuler(o, val);
      else
        o.SetLocalEuler(val);
      break;
    case TweenKind::Punch: break;
  }
}
// A punch adds only the change of its offset, so other moves keep their say.
void Shake(Object& o, Vec3 off, Vec3& punched) {
  o.SetLocalPosition(o.localPosition() + (off - punched));
  punched = off;
}

// The start and end values of a tween beginning now, as the service takes them.
void Ends(World& w, const Object& o, const Plan& s, Vec3& from, Vec3& to) {
  from = {};
  to = s.to;
  switch (s.kind) {
    case TweenKind::Move: from = s.local ? o.localPosition() : w.WorldPosition(o); break;
    case TweenKind::Scale: from = o.localScale(); break;
    case TweenKind::Rotate: from = w.WorldEuler(o); break;
    case TweenKind::Punch: break;
  }
  if (s.kind != TweenKind::Rotate && s.kind != TweenKind::Punch) to.z = from.z;
}

// One object's tween in a reference and the delayed one waiting to replace it.
// A runner is a frame loop over these, in object order.
template <class T>
struct Slots {
  struct Slot {
    T run, next;
  };
  std::vector<Slot> slots;

  void Stop(uint32_t at) { slots[at].run.on = slots[at].next.on = false; }
  void Pause(uint32_t at) { slots[at].run.paused = slots[at].next.paused = true; }
  void Resume(uint32_t at) { slots[at].run.paused = slots[at].next.paused = false; }
};

struct PlainTween {
  Plan s{};
  bool on = false, paused = false, back = false;
  float time = 0;  // waiting: minus the delay left
  Vec3 from{}, to{}, punched{};
};

// What the service does for each tween, written out by hand for one tween an
// object: time, curve, value, write, end of cycle with its completion called
// directly.
struct PlainRunner : Slots<PlainTween> {
  World& w;
  const Mix& mix;
  explicit PlainRunner(Mix& m) : w(m.world), mix(m) { slots.resize(m.plans.size()); }

  void Begin(PlainTween& p, PlainTween& old) {
    Ends(w, *w.Get(mix.objs[p.s.at]), p.s, p.from, p.to);
    p.punched = old.on ? old.punched : Vec3{};  // a punch takes over the offset it replaces
  }
  void Start(const Plan& s) {
    Slot& sl = slots[s.at];
    PlainTween p{s, true};
    if (s.d > 0) {
      p.time = -s.d;
      sl.next = p;
      return;
    }
    Begin(p, sl.run);
    sl.run = p;
  }

  void Frame() {
    for (Slot& sl : slots) {
      bool begun = false;
      if (sl.next.on && !sl.next.paused && (sl.next.time += kDt) >= 0) {
        Begin(sl.next, sl.run);
        sl.run = sl.next;
        sl.next.on = false;
        begun = true;
      }
      PlainTween& p = sl.run;
      if (!p.on || p.paused) continue;
      if (!begun) p.time += kDt;
      if (p.time >= p.s.t) {
        p.time -= p.s.t;
        if (p.s.loop == Loop::PingPong) p.back = !p.back;
        if (p.s.completes) ++g_completions;
      }
      float v = p.time / p.s.t;
      if (p.back) v = 1 - v;
      Object& o = *w.Get(mix.objs[p.s.at]);
      if (p.s.kind == TweenKind::Punch) {
        const Ease e = p.s.ease == Ease::Default ? Ease::Linear : p.s.ease;
        Shake(o, p.s.to * curves::PunchShape(curves::CurveIn01(e, v)), p.punched);
      } else {
        Put(w, o, p.s, Lerp(p.from, p.to, curves::CurveIn01(p.s.ease, v)));
      }
    }
  }
  static Vec3 Lerp(Vec3 a, Vec3 b, float e) { return a + (b - a) * e; }
};


#ifdef BRICKLING_HAVE_TWEENY
using Tw = tweeny::tween<float, float, float>;

// The library's curve for ours; it has no spring or punch, so those two take
// its elastic-out and linear.
Tw Make(const Vec3& from, const Vec3& to, Ease e) {
  auto t = tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z);
  using E = tweeny::easing;
  switch (e) {
#define BRICKLING_CASE(ours, theirs) \
  case Ease::ours: return t.via(E::theirs, E::theirs, E::theirs);
    BRICKLING_CASE(Default, quadraticOut)
    BRICKLING_CASE(Linear, linear)
    BRICKLING_CASE(InQuad, quadraticIn) BRICKLING_CASE(OutQuad, quadraticOut) BRICKLING_CASE(InOutQuad, quadraticInOut)
    BRICKLING_CASE(InCubic, cubicIn) BRICKLING_CASE(OutCubic, cubicOut) BRICKLING_CASE(InOutCubic, cubicInOut)
    BRICKLING_CASE(InQuart, quarticIn) BRICKLING_CASE(OutQuart, quarticOut) BRICKLING_CASE(InOutQuart, quarticInOut)
    BRICKLING_CASE(InQuint, quinticIn) BRICKLING_CASE(OutQuint, quinticOut) BRICKLING_CASE(InOutQuint, quinticInOut)
    BRICKLING_CASE(InSine, sinusoidalIn) BRICKLING_CASE(OutSine, sinusoidalOut)
    BRICKLING_CASE(InOutSine, sinusoidalInOut)
    BRICKLING_CASE(InExpo, exponentialIn) BRICKLING_CASE(OutExpo, exponentialOut)
    BRICKLING_CASE(InOutExpo, exponentialInOut)
    BRICKLING_CASE(InCirc, circularIn) BRICKLING_CASE(OutCirc, circularOut) BRICKLING_CASE(InOutCirc, circularInOut)
    BRICKLING_CASE(InBounce, bounceIn) BRICKLING_CASE(OutBounce, bounceOut) BRICKLING_CASE(InOutBounce, bounceInOut)
    BRICKLING_CASE(InBack, backIn) BRICKLING_CASE(OutBack, backOut) BRICKLING_CASE(InOutBack, backInOut)
    BRICKLING_CASE(InElastic, elasticIn) BRICKLING_CASE(OutElastic, elasticOut)
    BRICKLING_CASE(InOutElastic, elasticInOut)
    BRICKLING_CASE(Spring, elasticOut)
#undef BRICKLING_CASE
    default: return t.via(E::linear, E::linear, E::linear);
  }
}

// Time in ticks of 1/6000 s: a frame is 100 ticks and every duration and
// delay of the mix a whole number of them, within the library's 16-bit durations.
int32_t Ticks(float s) { return static_cast<int32_t>(std::lround(s * 6000)); }

struct PeerTween {
  Plan s{};
  bool on = false, paused = false;
  int32_t wait = 0;  // ticks of delay left
  Tw tw{};
  Vec3 punched{};
};

struct TweenyRunner : Slots<PeerTween> {
  World& w;
  const Mix& mix;
  explicit TweenyRunner(Mix& m) : w(m.world), mix(m) { slots.resize(m.plans.size()); }

  void Begin(PeerTween& p, PeerTween& old) {
    Vec3 from, to;
    Ends(w, *w.Get(mix.objs[p.s.at]), p.s, from, to);
    p.tw = Make(from, to, p.s.kind == TweenKind::Punch ? Ease::Linear : p.s.ease);
    p.tw.during(static_cast<uint16_t>(Ticks(p.s.t)));
    p.punched = old.on ? old.punched : Vec3{};
  }
  void Start(const Plan& s) {
    Slot& sl = slots[s.at];
    PeerTween p{s, true};
    if (s.d > 0) {
      p.wait = Ticks(s.d);
      sl.next = p;
      return;
    }
    Begin(p, sl.run);
    sl.run = std::move(p);
  }

  void Frame() {
    const int32_t step = Ticks(kDt);
    for (Slot& sl : slots) {
      int32_t ticks = step;
      if (sl.next.on && !sl.next.paused && (sl.next.wait -= step) <= 0) {
        Begin(sl.next, sl.run);
        ticks = -sl.next.wait;
        sl.run = std::move(sl.next);
        sl.next.on = false;
      }
      PeerTween& p = sl.run;
      if (!p.on || p.paused) continue;
      const auto& v = p.tw.step(ticks);
      Object& o = *w.Get(mix.objs[p.s.at]);
      if (p.s.kind == TweenKind::Punch)
        Shake(o, p.s.to * curves::PunchShape(p.tw.progress()), p.punched);
      else
        Put(w, o, p.s, {v[0], v[1], v[2]});
      // The library has no loops: turn round or start again at the end.
      const float at = p.tw.progress();
      if (p.tw.direction() > 0 ? at >= 1.0f : at <= 0.0f) {
        if (p.s.loop == Loop::PingPong) {
          if (p.tw.direction() > 0)
            p.tw.backward();
          else
            p.tw.forward();
        } else {
          p.tw.seek(0.0f, true);
        }
        if (p.s.completes) ++g_completions;
      }
    }
  }
};

#endif

// Runs the mix on a runner (made from the Mix; Start, Stop, Pause, Resume,
// Frame): its first tweens, 60 frames to grow every buffer and fill the pause
// ring, then frame by frame under the clock.
template <class R>
void TimeMix(benchmark::State& state) {
  Mix mix(static_cast<int>(state.range(0)));
  Churn churn{static_cast<int>(state.range(1))};
  R r(mix);
  for (const Plan& s : mix.plans) r.Start(s);
  const auto frame = [&] {
    churn.Frame(mix, r);
    r.Frame();
  };
  for (int i = 0; i < 60; ++i) frame();
  g_completions = 0;
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  state.counters["per_tween"] = benchmark::Counter(static_cast<double>(mix.plans.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  state.counters["completions_per_frame"] =
      benchmark::Counter(static_cast<double>(g_completions), benchmark::Counter::kAvgIterations);
}

// The three ways run back to back at each size and share, so that the ratios
// set side by side figures taken seconds apart, not minutes, on a shared
// machine; and in three rounds, of which the report takes each one's median,
// so that one burst of load on the machine does not make a figure. A million
// runs once: a round of it takes a minute.
const bool kRegistered = [] {
  for (const int n : {1000, 10000, 100000, 1000000}) {
    for (const int per10k : {5, 50, 100}) {  // 0.05 %, 0.5 %, 1 % a frame
      const int rounds = n < 1000000 ? 3 : 1;
      for (int round = 0; round < rounds; ++round) {
#ifdef BRICKLING_HAVE_TWEENY
        benchmark::RegisterBenchmark("BM_TweenMix_Tweeny", TimeMix<TweenyRunner>)
            ->Args({n, per10k})
            ->Unit(benchmark::kMicrosecond);
#endif
        benchmark::RegisterBenchmark("BM_TweenMix_Service", TimeMix<ServiceRunner>)
            ->Args({n, per10k})
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_TweenMix_Plain", TimeMix<PlainRunner>)
            ->Args({n, per10k})
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
