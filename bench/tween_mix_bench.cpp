// Tween update cost on a mix like a game's: every curve, interleaved in start
// order; move, scale, rotate and punch; a quarter of the objects are children
// of turned, scaled parents, and half of the moves on them go by world values;
// loops and pingPongs; every fourth tween calls a completion method at the end
// of each cycle. The same tweens are run three ways over the same objects in
// one run:
//   Service  the host's tween service;
//   Plain    a plain loop with a switch per tween: the floor to compare with;
//   Tweeny   the same tweens in the tweeny library (when its header is found).
#include <benchmark/benchmark.h>

#include <cmath>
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

// One tween of the mix, as all three runners see it.
struct Plan {
  ObjectId obj;
  TweenKind kind;
  Ease ease;
  Loop loop;
  bool local;      // move by local values (only matters under a parent)
  bool completes;  // calls Cycle at the end of every cycle or leg
  float t;
  Vec3 to;
};

// The objects and their tweens, the same for every runner.
struct Mix {
  World world;
  BehaviourId caller;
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
      Plan s;
      s.obj = id;
      s.kind = static_cast<TweenKind>(i % 4 == 3 ? (i / 4) % 4 : i % 4);
      s.ease = static_cast<Ease>(1 + (i * 7) % kCurves);  // neighbours on different curves
      s.loop = i % 2 ? Loop::PingPong : Loop::Loop;
      // Children are every fourth object and their moves every sixteenth one:
      // every other one of those goes by world values.
      s.local = (i / 16) % 2 == 0;
      s.completes = i % 4 == 1;
      s.t = 0.5f + static_cast<float>(i % 97) * (2.0f / 96.0f);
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

// Plays `frame` 60 times to grow every buffer, then times it frame by frame.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame) {
  for (int i = 0; i < 60; ++i) frame();
  g_completions = 0;
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
}

void Counters(benchmark::State& state, size_t n) {
  state.counters["per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["completions_per_frame"] =
      benchmark::Counter(static_cast<double>(g_completions), benchmark::Counter::kAvgIterations);
}

void BM_TweenMix_Service(benchmark::State& state) {
  Mix mix(static_cast<int>(state.range(0)));
  TweenService tweens(mix.world);
  for (const Plan& s : mix.plans) {
    Axes axes{.x = s.to.x, .y = s.to.y, .z = s.kind == TweenKind::Rotate ? s.to.z : std::optional<float>{}};
    axes.local = s.local;
    tweens.Start(s.kind, s.obj, axes, {.t = s.t, .ease = s.ease, .loop = s.loop, .then = s.completes ? "Cycle" : ""},
                 mix.caller);
  }
  TimeFrames(state, [&] { tweens.Update(kDt); });
  if (tweens.Count() != mix.plans.size()) state.SkipWithError("tweens ended");
  Counters(state, mix.plans.size());
}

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

struct PlainTween {
  Plan s;
  float time = 0;
  bool back = false;
  Vec3 from{}, punched{};
};

// What the service does for each tween, written out by hand: time, curve,
// value, write, end of cycle with its completion called directly.
void BM_TweenMix_Plain(benchmark::State& state) {
  Mix mix(static_cast<int>(state.range(0)));
  World& w = mix.world;
  std::vector<PlainTween> ps;
  for (const Plan& s : mix.plans) {
    PlainTween p{s};
    Object& o = *w.Get(s.obj);
    switch (s.kind) {
      case TweenKind::Move: p.from = s.local ? o.localPosition() : w.WorldPosition(o); break;
      case TweenKind::Scale: p.from = o.localScale(); break;
      case TweenKind::Rotate: p.from = w.WorldEuler(o); break;
      case TweenKind::Punch: break;
    }
    if (s.kind != TweenKind::Rotate && s.kind != TweenKind::Punch) p.s.to.z = p.from.z;
    ps.push_back(p);
  }
  auto frame = [&] {
    for (PlainTween& p : ps) {
      p.time += kDt;
      if (p.time >= p.s.t) {
        p.time -= p.s.t;
        if (p.s.loop == Loop::PingPong) p.back = !p.back;
        if (p.s.completes) ++g_completions;
      }
      float v = p.time / p.s.t;
      if (p.back) v = 1 - v;
      Object& o = *w.Get(p.s.obj);
      const float e = p.s.kind == TweenKind::Punch ? v : curves::CurveIn01(p.s.ease, v);
      if (p.s.kind == TweenKind::Punch)
        Shake(o, p.s.to * curves::PunchShape(curves::CurveIn01(p.s.ease, v)), p.punched);
      else
        Put(w, o, p.s, p.from + (p.s.to - p.from) * e);
    }
  };
  TimeFrames(state, frame);
  Counters(state, ps.size());
}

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

struct PeerTween {
  Plan s;
  Tw tw;
  Vec3 punched;
};

void BM_TweenMix_Tweeny(benchmark::State& state) {
  Mix mix(static_cast<int>(state.range(0)));
  World& w = mix.world;
  std::vector<PeerTween> ps;
  ps.reserve(mix.plans.size());
  for (const Plan& s : mix.plans) {
    Object& o = *w.Get(s.obj);
    Vec3 from{}, to = s.to;
    switch (s.kind) {
      case TweenKind::Move: from = s.local ? o.localPosition() : w.WorldPosition(o); break;
      case TweenKind::Scale: from = o.localScale(); break;
      case TweenKind::Rotate: from = w.WorldEuler(o); break;
      case TweenKind::Punch: break;
    }
    if (s.kind != TweenKind::Rotate && s.kind != TweenKind::Punch) to.z = from.z;
    ps.push_back({s, Make(from, to, s.kind == TweenKind::Punch ? Ease::Linear : s.ease), {}});
    // Time in ticks of 1/6000 s: a frame is 100 ticks and every duration of
    // the mix a whole number of them, within the library's 16-bit durations.
    ps.back().tw.during(static_cast<uint16_t>(std::lround(s.t * 6000)));
  }
  const auto stepTicks = static_cast<int32_t>(std::lround(kDt * 6000));
  auto frame = [&] {
    for (PeerTween& p : ps) {
      const auto& v = p.tw.step(stepTicks);
      Object& o = *w.Get(p.s.obj);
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
  };
  TimeFrames(state, frame);
  Counters(state, ps.size());
}
#endif

// The three ways run back to back at each size, so that the ratios set side
// by side figures taken seconds apart, not minutes, on a shared machine; and
// in five rounds, of which the report takes each one's median, so that one
// burst of load on the machine does not make a figure. A million runs once:
// a round of it takes a minute.
const bool kRegistered = [] {
  for (const int n : {1000, 10000, 100000, 1000000}) {
    const int rounds = n < 1000000 ? 5 : 1;
    for (int round = 0; round < rounds; ++round) {
#ifdef BRICKLING_HAVE_TWEENY
      benchmark::RegisterBenchmark("BM_TweenMix_Tweeny", BM_TweenMix_Tweeny)->Arg(n)->Unit(benchmark::kMicrosecond);
#endif
      benchmark::RegisterBenchmark("BM_TweenMix_Service", BM_TweenMix_Service)->Arg(n)->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark("BM_TweenMix_Plain", BM_TweenMix_Plain)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
