#include "host/tween/service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "host/core/boundary.h"
#include "host/core/world.h"
#include "host/tween/curves.h"

// Layout: every tween is one cache-line record in a dense array kept in start
// order (what a frame touches), with a parallel array of the rest (the request
// as given, for the same-arguments check, and the completion target). A tween
// keeps the service-clock time its current cycle began rather than a counter,
// so a frame only reads the records of tweens in mid-flight; finished ones are
// squeezed out in the same walk. Once the arrays have grown, no allocation.
//
// The walk goes a block at a time: first the curve values of the block's tweens
// in mid-flight, curve by curve (a block of a few: in order), then the block in
// start order (Plan and Walk).
//
// Re-entrancy: completion methods run in the middle of that walk and may start,
// pause, resume or stop tweens. Tweens started then go to a side list and join
// the array after the walk: they begin counting in the next Update. Stops only
// mark records; scans skip the gap the squeeze leaves behind the cursor. A
// resume moves a tween's clock, so the rest of its block drops the planned values.

namespace host {

namespace {

enum Flag : uint8_t {
  kPending = 1,   // still in its delay
  kPaused = 2,
  kDead = 4,      // stopped, finished, or its object is gone
  kBackward = 8,  // pingPong: on the way back
};

constexpr int kKinds = 4;
// A looping tween finishes at most this many cycles in one Update; a longer
// stall drops the extra whole cycles instead of calling the method hundreds of times.
constexpr int kMaxCyclesPerUpdate = 64;

struct alignas(64) Hot {
  double begin = 0;        // pending: when the delay ends; else when this cycle or leg began
  ObjectId obj;
  Object* hint = nullptr;  // the object's address last frame, for prefetching only
  float duration = 0;
  float inv = 0;           // 1 / duration, 0 for a zero duration
  Vec3 from, to;           // punch: from unused, to = amplitude
  TweenKind kind = TweenKind::Move;
  Ease ease = Ease::Linear;  // resolved, never Default
  Loop loop = Loop::None;
  uint8_t mask = 0;        // bit 0 x, 1 y, 2 z
  uint8_t flags = 0;
  bool local = false;
};
static_assert(sizeof(Hot) == 64);

struct Cold {
  // The request as given, for the same-arguments check.
  Vec3 target;  // named axes only; others 0
  float t = 0, speed = 0, d = 0;
  Ease ease = Ease::Default;
  Loop loop = Loop::None;
  uint8_t mask = 0;
  bool local = false;
  const std::string* then = nullptr;  // the completion name, kept where it lives; none: null
  BehaviourId caller;
  Vec3 punched;       // punch: the offset it has added so far
  double held = 0;    // paused: clock - begin at the pause
};

struct Counts {
  uint32_t any = 0;            // live tweens on objects with this slot index
  uint16_t running[kKinds]{};  // of which past their delay, by kind
};

bool SameRequest(const Cold& a, const Cold& b) {
  return a.mask == b.mask && a.local == b.local && a.target == b.target && a.t == b.t &&
         a.speed == b.speed && a.d == b.d && a.ease == b.ease && a.loop == b.loop && a.then == b.then &&
         a.caller == b.caller;
}

inline float Axis(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline float& Axis(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Writes the named axes of `v` into `dst`.
inline void Masked(Vec3& dst, const Vec3& v, uint8_t mask) {
  if (mask == 7) {
    dst = v;
    return;
  }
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
    hot.reserve(256);
    cold.reserve(256);
    inHot.reserve(64);
    inCold.reserve(64);
    counts.resize(1024);  // by object slot: more objects than a scene has
    matsAt.resize(1024);
    mats.reserve(128);    // parents with children moved in world values
    order.resize(hot.capacity());
    shapes.resize(1);
  }

  World& world;
  double clock = 0;  // sum of every Update's dt
  std::vector<Hot> hot;
  std::vector<Cold> cold;
  std::vector<Hot> inHot;  // started during Update
  std::vector<Cold> inCold;
  std::vector<Counts> counts;  // by object slot index
  size_t live = 0;
  bool updating = false;
  size_t gapBegin = 0, gapEnd = 0;  // hot[gapBegin, gapEnd) are stale copies during Update
  // Where in an Object the update writes and reads, for prefetching: the
  // position, and the last byte of the parent handle beside it (the two
  // lines they fall on hold the whole transform and the handle).
  uintptr_t offPos = 0, offParent = 0;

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

  Counts& CountsOf(ObjectId id) {
    if (id.index >= counts.size()) counts.resize(std::max<size_t>(id.index + 1, 2 * counts.size()));
    return counts[id.index];
  }

  void Kill(Hot& h) {
    if (h.flags & kDead) return;
    Counts& c = counts[h.obj.index];
    if (!(h.flags & kPending)) --c.running[static_cast<int>(h.kind)];
    --c.any;
    --live;
    h.flags |= kDead;
  }

  // Calls f(hot, cold) for every live tween, wherever it is stored.
  template <class F>
  void ForEachLive(F&& f) {
    auto visit = [&](std::vector<Hot>& hs, std::vector<Cold>& cs, size_t from, size_t to) {
      for (size_t i = from; i < to; ++i)
        if (!(hs[i].flags & kDead)) f(hs[i], cs[i]);
    };
    if (updating) {
      visit(hot, cold, 0, gapBegin);
      visit(hot, cold, gapEnd, hot.size());
      visit(inHot, inCold, 0, inHot.size());
    } else {
      visit(hot, cold, 0, hot.size());
    }
  }

  template <class F>
  void ForEachOf(ObjectId obj, F&& f) {
    if (obj.index >= counts.size() || counts[obj.index].any == 0) return;
    ForEachLive([&](Hot& h, Cold& c) {
      if (h.obj == obj) f(h, c);
    });
  }

  float Elapsed(const Hot& h) const { return static_cast<float>(clock - h.begin); }

  // The delay is over: the conflict check, then the start values. False: the
  // tween is dropped (an equal one already runs).
  bool Begin(Hot& h, Cold& c, Object& o) {
    const int k = static_cast<int>(h.kind);
    if (counts[h.obj.index].running[k] > 0) {
      bool drop = false;
      Vec3 punched{};
      ForEachOf(h.obj, [&](Hot& oh, Cold& oc) {
        if (drop || &oh == &h || oh.kind != h.kind || (oh.flags & kPending)) return;
        if (SameRequest(oc, c)) {
          drop = true;
          return;
        }
        punched = punched + oc.punched;
        Kill(oh);
      });
      if (drop) return false;
      // A punch that cuts in takes over the offset of the one it replaces, so
      // repeated punches do not walk the object away.
      c.punched = punched;
    }

    Vec3 cur{};
    switch (h.kind) {
      case TweenKind::Move:
        cur = (h.local || !world.Get(o.parent())) ? o.localPosition() : world.WorldPosition(o);
        break;
      case TweenKind::Scale: cur = o.localScale(); break;
      case TweenKind::Rotate: cur = world.WorldEuler(o); break;
      case TweenKind::Punch: break;
    }
    h.from = cur;
    h.to = cur;
    for (int i = 0; i < 3; ++i) {
      if (!(h.mask & (1 << i))) continue;
      float end = Axis(c.target, i);
      if (h.kind == TweenKind::Rotate) end = ShortestTarget(Axis(cur, i), end);
      Axis(h.to, i) = end;
    }

    float dur = c.t > 0 ? c.t : 0;
    if (h.kind != TweenKind::Punch && c.speed > 0) dur = Length(h.to - h.from) / c.speed;
    h.duration = dur;
    h.inv = dur > 0 ? 1.0f / dur : 0.0f;
    h.flags &= static_cast<uint8_t>(~kPending);
    ++counts[h.obj.index].running[k];
    return true;
  }

  // Writes a move, scale or rotate value to the named axes. Under a parent,
  // world values go through the parent's world matrix (the same numbers as
  // World::WorldPosition and SetWorldPosition give); a write of every axis
  // needs no read of the current value first.
  void Put(const Hot& h, Object& o, const Vec3& v) {
    switch (h.kind) {
      case TweenKind::Move: {
        const Object* p = h.local || !o.parent().valid() ? nullptr : world.Get(o.parent());
        if (!p) {
          Vec3 l = o.localPosition();
          Masked(l, v, h.mask);
          o.SetLocalPosition(l);
          break;
        }
        const ParentMats& pm = MatsOf(*p);
        Vec3 w = v;
        if (h.mask != 7) {
          w = pm.world.Point(o.localPosition());
          Masked(w, v, h.mask);
        }
        o.SetLocalPosition(pm.inverse.Point(w));
        break;
      }
      case TweenKind::Scale: {
        Vec3 l = o.localScale();
        Masked(l, v, h.mask);
        o.SetLocalScale(l);
        break;
      }
      case TweenKind::Rotate:
        if (!o.parent().valid()) {
          Vec3 l = o.localEuler();
          Masked(l, v, h.mask);
          o.SetLocalEuler(l);
        } else {
          Vec3 w = v;
          if (h.mask != 7) {
            w = world.WorldEuler(o);
            Masked(w, v, h.mask);
          }
          world.SetWorldEuler(o, w);
        }
        break;
      case TweenKind::Punch: break;
    }
  }

  // Puts the object where the tween says for curve value `e`.
  void Apply(const Hot& h, Cold& c, Object& o, float e) {
    if (h.kind != TweenKind::Punch) [[likely]] {
      Put(h, o, Lerp(h.from, h.to, e));
      return;
    }
    // Only the change of the offset since the last frame is added, so whatever
    // else moves the object keeps its say over the base position.
    Vec3 off{};
    Masked(off, h.to * curves::PunchShape(e), h.mask);
    o.SetLocalPosition(o.localPosition() + (off - c.punched));
    c.punched = off;
  }

  // Curve value at the tween's current time.
  float CurveNow(const Hot& h) const {
    float v = Elapsed(h) * h.inv;
    if (h.flags & kBackward) v = 1.0f - v;
    // A punch runs its shake on the eased time; "ease punch" means the bare shake.
    if (h.kind == TweenKind::Punch && h.ease == Ease::Punch) return v;
    return curves::Curve(h.ease, v);
  }

  // Exact end of a cycle or leg: the target, or the start when a pingPong leg
  // comes back; a punch ends with no offset.
  void ApplyEnd(const Hot& h, Cold& c, Object& o, bool atStart) {
    if (h.kind == TweenKind::Punch)
      Apply(h, c, o, 0.0f);
    else
      Put(h, o, atStart ? h.from : h.to);
  }

  void Complete(const Cold& c) {
    if (!c.then) return;
    Behaviour* b = world.Get(c.caller);
    if (!b || b->destroying()) return;
    const std::string& name = *c.then;
    Guard([&] { return "tween completion " + name; }, [&] { b->Call(name); });
  }

  // The tween reached the end of its duration.
  void Finish(Hot& h, Cold& c, Object& o) {
    if (h.loop == Loop::None) {
      ApplyEnd(h, c, o, false);
      Kill(h);
      Complete(c);
      return;
    }
    for (int cycles = 0; Elapsed(h) >= h.duration; ++cycles) {
      if (cycles == kMaxCyclesPerUpdate) {
        h.begin = clock - std::fmod(clock - h.begin, static_cast<double>(h.duration));
        break;
      }
      Object* obj = world.Get(h.obj);
      if (!obj) {
        Kill(h);
        return;
      }
      ApplyEnd(h, c, *obj, h.flags & kBackward);
      // A zero-length cycle: one per Update.
      h.begin = h.duration > 0 ? h.begin + h.duration : clock;
      if (h.loop == Loop::PingPong) h.flags ^= kBackward;
      Complete(c);
      if (h.flags & (kDead | kPaused)) return;  // the method stopped or paused it
      if (h.duration == 0) return;
    }
    if (Object* obj = world.Get(h.obj))
      Apply(h, c, *obj, CurveNow(h));
    else
      Kill(h);
  }

  // Brings one tween up to the clock; may kill it. `w`: where the squeeze
  // stands, so that scans made by completions skip the stale copies.
  void Step(size_t r, size_t w) {
    Hot& h = hot[r];
    Object* o = world.Get(h.obj);
    if (!o) {
      Kill(h);
      return;
    }
    if (h.flags & kPaused) return;
    gapBegin = w;
    gapEnd = r;
    if (h.flags & kPending) {
      if (clock < h.begin) return;
      if (!Begin(h, cold[r], *o)) {
        Kill(h);
        return;
      }
    }
    if (Elapsed(h) >= h.duration) {
      Finish(h, cold[r], *o);
      return;
    }
    Apply(h, cold[r], *o, CurveNow(h));
  }

  void Compact() {
    Moved(0);
    size_t w = 0;
    for (size_t r = 0; r < hot.size(); ++r)
      if (!(hot[r].flags & kDead)) {
        hot[w] = hot[r];
        cold[w] = cold[r];
        ++w;
      }
    hot.resize(w);
    cold.resize(w);
  }

  // One frame's walk, in start order, a block of tweens at a time (Run, below).
  static constexpr size_t kBlock = 512;
  static constexpr int kCurves = static_cast<int>(Ease::Punch) + 1;
  static constexpr size_t kFew = 32;  // blocks this small are not sorted by curve
  struct Block {
    float v[kBlock];     // normalised time, pingPong legs turned
    float e[kBlock];     // curve value
    bool flying[kBlock];  // in mid-flight; the others go through Step
  };
  Block block;

  // How a block's curves are worked out: its tweens' curves change only when
  // the array's records do (a start, a squeeze), so this is kept from frame
  // to frame for the leading `shapesKept` blocks.
  struct Shape {
    // The block's end when this was worked out: tweens ending at the array's
    // tail shorten the last block without moving a record.
    uint32_t end = 0;
    bool mixed = false;
    uint8_t first = 0;  // not mixed: the one curve
    uint32_t begin[kCurves]{};  // mixed: where each curve's run begins in `order`
  };
  std::vector<Shape> shapes;
  std::vector<uint16_t> order;  // by record: block indices, sorted by curve within each block
  size_t shapesKept = 0;

  // Records from `from` on are no longer where their block's shape saw them.
  void Moved(size_t from) { shapesKept = std::min(shapesKept, from / kBlock); }

  const Shape& ShapeOf(size_t base, size_t end);

  // Curve values for the tweens at ord[from, to), or at [from, to) itself.
  template <Ease E>
  static void EvaluateCurve(Block& b, const uint16_t* ord, size_t from, size_t to) {
    if (!ord) {
      for (size_t i = from; i < to; ++i) b.e[i] = curves::CurveIn01(E, b.v[i]);
      return;
    }
    for (size_t k = from; k < to; ++k) {
      const uint16_t i = ord[k];
      b.e[i] = curves::CurveIn01(E, b.v[i]);
    }
  }

  // Set when a completion resumes a tween: a resumed tween's clock moved, so
  // the rest of the block is done one tween at a time.
  bool resumed = false;

  void Plan(size_t base, size_t end);
  void Walk(size_t base, size_t end, size_t& w);
  void Run();

  // Parents' world matrices, kept while the parent chain's transforms stay as
  // they were (compared bit for bit), so a child moved in world values under a
  // still parent costs no matrix build or inverse.
  static constexpr int kChain = 4;
  struct Link {
    ObjectId id;
    Vec3 pos, euler, scale;
  };
  struct ParentMats {
    Link chain[kChain];
    int depth = 0;  // 0: not kept (a chain deeper than kChain)
    Mat4 world, inverse;
  };
  std::vector<uint32_t> matsAt;  // by object slot index: 1 + index into mats; 0: none
  std::vector<ParentMats> mats;

  static bool Same(const Link& l, const Object& q) {
    const auto eq = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
    return l.id == q.id() && eq(l.pos, q.localPosition()) && eq(l.euler, q.localEuler()) && eq(l.scale, q.localScale());
  }

  bool Current(const ParentMats& m, const Object& p) const {
    if (m.depth == 0) return false;
    const Object* q = &p;
    for (int k = 0; k < m.depth; ++k) {
      if (!q || !Same(m.chain[k], *q)) return false;
      q = world.Get(q->parent());
    }
    return q == nullptr;
  }

  // The world matrix of `p` and its inverse, as World::WorldMatrix gives them.
  const ParentMats& MatsOf(const Object& p) {
    const uint32_t slot = p.id().index;
    if (slot >= matsAt.size()) matsAt.resize(std::max<size_t>(slot + 1, 2 * matsAt.size()));
    if (matsAt[slot] == 0) {
      mats.emplace_back();
      matsAt[slot] = static_cast<uint32_t>(mats.size());
    }
    ParentMats& m = mats[matsAt[slot] - 1];
    if (Current(m, p)) return m;
    m.depth = 0;
    const Object* q = &p;
    for (; q && m.depth < kChain; q = world.Get(q->parent()))
      m.chain[m.depth++] = {q->id(), q->localPosition(), q->localEuler(), q->localScale()};
    if (q) m.depth = 0;
    m.world = world.WorldMatrix(p);
    m.inverse = m.world.Inverse();
    return m;
  }
};

// The curve a tween's time goes through.
inline Ease CurveOf(const Hot& h) {
  // A punch runs its shake on the eased time; "ease punch" means the bare shake.
  return h.kind == TweenKind::Punch && h.ease == Ease::Punch ? Ease::Linear : h.ease;
}

// The block's curves, sorted once and kept while its records stay put.
// Counted in four lanes (by index mod 4), so that a run on one curve does not
// make every count wait for the one before.
const TweenService::Impl::Shape& TweenService::Impl::ShapeOf(size_t base, size_t end) {
  const size_t b = base / kBlock;
  if (b < shapesKept && shapes[b].end == end) return shapes[b];
  if (shapes.size() <= b) shapes.resize(b + 1);
  if (order.size() < end) order.resize(hot.capacity());
  Shape& sh = shapes[b];
  sh.end = static_cast<uint32_t>(end);
  const size_t m = end - base;
  uint8_t curve[kBlock];
  const auto first = static_cast<uint8_t>(CurveOf(hot[base]));
  uint8_t mixed = 0;
  for (size_t i = 0; i < m; ++i) {
    curve[i] = static_cast<uint8_t>(CurveOf(hot[base + i]));
    mixed |= static_cast<uint8_t>(curve[i] ^ first);
  }
  sh.mixed = mixed != 0;
  sh.first = first;
  if (sh.mixed) {
    constexpr size_t kLanes = 4;
    uint32_t count[kLanes][kCurves]{};
    for (size_t i = 0; i < m; ++i) ++count[i % kLanes][curve[i]];
    uint32_t at[kLanes][kCurves];
    uint32_t sum = 0;
    for (int k = 0; k < kCurves; ++k) {
      sh.begin[k] = sum;
      for (size_t l = 0; l < kLanes; ++l) {
        at[l][k] = sum;
        sum += count[l][k];
      }
    }
    uint16_t* ord = order.data() + base;
    for (size_t i = 0; i < m; ++i) ord[at[i % kLanes][curve[i]]++] = static_cast<uint16_t>(i);
  }
  if (b == shapesKept) shapesKept = b + 1;
  return sh;
}

// Each block is planned first: which tweens are in mid-flight, at what time,
// and their curve values, worked out curve by curve so that a mix of curves
// does not cost a mispredicted jump per tween; a block of a few tweens, as a
// stage has, is done in order. The time and value are the ones
// Step would work out (CurveNow), so which path a tween takes never shows.
// Then the block is walked in start order to write the values and to do
// everything else (delays ending, ends of cycles, completions) through Step.
// The block stays in cache between the two.
void TweenService::Impl::Plan(size_t base, size_t end) {
  const Hot* const hs = hot.data();
  const double now = clock;
  const size_t m = end - base;
  for (size_t i = 0; i < m; ++i) {
    if (base + i + 8 < end) __builtin_prefetch(&hs[base + i + 8]);
    const Hot& h = hs[base + i];
    const float time = static_cast<float>(now - h.begin);
    float v = std::min(time * h.inv, 1.0f);
    if (h.flags & kBackward) v = 1.0f - v;
    block.v[i] = v;
    block.flying[i] = (h.flags & (kDead | kPending | kPaused)) == 0 && time < h.duration;
  }

  // A few tweens, as a stage has: a jump per tween costs less than the sort.
  if (m <= kFew) {
    for (size_t i = 0; i < m; ++i)
      if (block.flying[i]) block.e[i] = curves::CurveIn01(CurveOf(hs[base + i]), block.v[i]);
    return;
  }
  // Otherwise curve by curve; the values of tweens not in mid-flight are
  // worked out too and never used.
  using EvalFn = void (*)(Block&, const uint16_t*, size_t, size_t);
  static constexpr auto kEval = []<size_t... I>(std::index_sequence<I...>) {
    return std::array<EvalFn, sizeof...(I)>{&EvaluateCurve<static_cast<Ease>(I)>...};
  }(std::make_index_sequence<kCurves>{});
  const Shape& sh = ShapeOf(base, end);
  if (!sh.mixed) {
    kEval[sh.first](block, nullptr, 0, m);
    return;
  }
  const uint16_t* ord = order.data() + base;
  for (int k = 0; k < kCurves; ++k) {
    const uint32_t to = k + 1 < kCurves ? sh.begin[k + 1] : static_cast<uint32_t>(m);
    if (sh.begin[k] != to) kEval[static_cast<size_t>(k)](block, ord, sh.begin[k], to);
  }
}

void TweenService::Impl::Walk(size_t base, size_t end, size_t& w) {
  // How far ahead to ask for the objects that are about to be written: far
  // enough for a fetch from memory to land in time.
  constexpr size_t kAhead = 16;
  const size_t n = hot.size();
  Hot* const hs = hot.data();
  Cold* const cs = cold.data();
  for (size_t r = base; r < end; ++r) {
    const size_t i = r - base;
    if (r + kAhead < n) {
      // Only a hint: a stale address costs a wasted fetch, never a wrong value.
      if (const auto at = reinterpret_cast<uintptr_t>(hs[r + kAhead].hint)) {
        __builtin_prefetch(reinterpret_cast<const void*>(at + offPos), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(at + offParent), 0);
      }
      // Step reads the rest of the record (a cycle's end, its completion).
      if (r + kAhead < end && !block.flying[i + kAhead]) __builtin_prefetch(&cs[r + kAhead], 1);
    }
    Hot& h = hs[r];
    bool done = false;
    // Planned as in mid-flight, and no completion has since stopped, paused or
    // resumed it: the planned value stands.
    if (block.flying[i] && !resumed && !(h.flags & (kDead | kPaused))) [[likely]] {
      Object* o = world.Get(h.obj);
      if (h.hint != o) h.hint = o;  // kept clean when it stays, so the record is only read
      if (o) [[likely]] {
        Apply(h, cs[r], *o, block.e[i]);
        done = true;
      }
    }
    if (!done && !(h.flags & kDead)) Step(r, w);
    if (!(h.flags & kDead)) {
      if (w != r) {
        Moved(w);
        hs[w] = h;
        cs[w] = cs[r];
      }
      ++w;
    }
  }
}

void TweenService::Impl::Run() {
  size_t w = 0;
  const size_t n = hot.size();  // tweens started meanwhile wait in inHot
  for (size_t base = 0; base < n; base += kBlock) {
    const size_t end = std::min(n, base + kBlock);
    resumed = false;
    Plan(base, end);
    Walk(base, end, w);
  }
  resumed = false;
  hot.resize(w);
  cold.resize(w);
}

TweenService::TweenService(World& world) : impl_(std::make_unique<Impl>(world)) {}
TweenService::~TweenService() = default;

void TweenService::Start(TweenKind kind, ObjectId target, Axes axes, TweenOpts opts, BehaviourId caller) {
  Impl& m = *impl_;
  Object* o = m.world.Get(target);
  if (!o) return;
  if (!m.offPos) {
    const auto at = [o](const void* p) { return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(o); };
    m.offPos = at(&o->localPosition());
    m.offParent = at(&o->parent()) + sizeof(ObjectId) - 1;  // its last byte: the handle may straddle two lines
  }

  Hot h;
  Cold c;
  h.obj = target;
  h.kind = kind;
  h.loop = opts.loop;
  h.local = kind == TweenKind::Move && axes.local;
  Ease ease = opts.ease;
  if (ease == Ease::Default) ease = kind == TweenKind::Punch ? curves::kDefaultPunchEase : curves::kDefaultEase;
  h.ease = ease;
  const std::optional<float>* ax[3] = {&axes.x, &axes.y, &axes.z};
  for (int i = 0; i < 3; ++i)
    if (ax[i]->has_value()) {
      h.mask |= static_cast<uint8_t>(1 << i);
      Axis(c.target, i) = **ax[i];
    }
  c.t = opts.t;
  c.speed = opts.speed;
  c.d = opts.d;
  c.ease = opts.ease;
  c.loop = opts.loop;
  c.mask = h.mask;
  c.local = h.local;
  c.then = m.NameOf(opts.then, caller);
  c.caller = caller;

  // Inside Update the clock already holds this frame's time, so a tween started
  // by a completion counts from the next Update, as does one started before it.
  Counts& cnt = m.CountsOf(target);
  h.flags = kPending;
  if (opts.d > 0) {
    h.begin = m.clock + opts.d;
  } else {
    h.begin = m.clock;
    if (!m.Begin(h, c, *o)) return;
  }
  ++cnt.any;
  ++m.live;
  if (m.updating) {
    m.inHot.push_back(h);
    m.inCold.push_back(c);
  } else {
    m.Moved(m.hot.size());
    m.hot.push_back(h);
    m.cold.push_back(c);
  }
}

void TweenService::Pause(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Hot& h, Cold& c) {
    if (h.flags & kPaused) return;
    h.flags |= kPaused;
    c.held = m.clock - h.begin;
  });
}

void TweenService::Resume(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Hot& h, Cold& c) {
    if (!(h.flags & kPaused)) return;
    h.flags &= static_cast<uint8_t>(~kPaused);
    h.begin = m.clock - c.held;
    if (m.updating) m.resumed = true;
  });
}

void TweenService::Stop(ObjectId target) {
  Impl& m = *impl_;
  m.ForEachOf(target, [&](Hot& h, Cold&) { m.Kill(h); });
}

void TweenService::Update(float dt) {
  Impl& m = *impl_;
  if (m.updating) return;  // a completion cannot run the tweens again
  if (dt > 0) m.clock += dt;
  m.updating = true;
  m.Run();
  if (!m.inHot.empty()) m.Moved(m.hot.size());
  for (size_t i = 0; i < m.inHot.size(); ++i)
    if (!(m.inHot[i].flags & kDead)) {
      m.hot.push_back(m.inHot[i]);
      m.cold.push_back(m.inCold[i]);
    }
  m.inHot.clear();
  m.inCold.clear();
  m.gapBegin = m.gapEnd = 0;
  m.updating = false;
}

void TweenService::DropDead() {
  Impl& m = *impl_;
  m.ForEachLive([&](Hot& h, Cold&) {
    if (!m.world.Get(h.obj)) m.Kill(h);
  });
  if (!m.updating) m.Compact();
}

void TweenService::Clear() {
  Impl& m = *impl_;
  if (m.updating) {
    m.ForEachLive([&](Hot& h, Cold&) { m.Kill(h); });
    return;
  }
  m.hot.clear();
  m.cold.clear();
  m.shapesKept = 0;
  m.mats.clear();
  std::fill(m.matsAt.begin(), m.matsAt.end(), 0);
  std::fill(m.counts.begin(), m.counts.end(), Counts{});
  m.live = 0;
}

size_t TweenService::Count() const { return impl_->live; }

}  // namespace host
