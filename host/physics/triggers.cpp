#include "host/physics/triggers.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <tuple>
#include <utility>

#include "host/core/boundary.h"
#include "host/core/world.h"

namespace host {

namespace {
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Separating-axis test: true when `axis` separates the two boxes.
bool Separates(const Box& a, const Box& b, Vec3 axis) {
  float len = Dot(axis, axis);
  if (len < 1e-12f) return false;
  float ra = 0, rb = 0;
  for (int i = 0; i < 3; ++i) {
    ra += std::fabs(Dot(a.axis[i], axis));
    rb += std::fabs(Dot(b.axis[i], axis));
  }
  float d = std::fabs(Dot(b.c - a.c, axis));
  return d > ra + rb;
}

bool Live(const Object& o) { return o.collider && o.collider->enabled && o.activeInHierarchy() && !o.destroying(); }

template <class F>
void Send(World& w, ObjectId self, ObjectId other, F f) {
  Object* s = w.Get(self);
  Object* o = w.Get(other);
  if (!s || !o) return;
  // By index over the count at the start: a handler may attach behaviours
  // (they join next time); destruction only marks until the end of the frame.
  const size_t n = s->behaviours().size();
  for (size_t i = 0; i < n && i < s->behaviours().size(); ++i) {
    Behaviour* b = s->behaviours()[i].get();
    Object* oo = w.Get(other);
    if (!oo || !b->enabled() || b->destroying() || !s->activeInHierarchy()) continue;
    Guard([&] { return "trigger of " + b->kind().name + " on \"" + s->name + "\""; }, [&] { f(*b, *oo); });
  }
}
}  // namespace

Box WorldBox(const World& w, const Object& o) { return ColliderBox(w.WorldMatrix(o), o); }

Box ColliderBox(const Mat4& m, const Object& o) {
  const BoxCollider& c = *o.collider;
  Box b;
  b.c = m.Point(c.offset);
  b.axis[0] = m.Dir({c.size.x * 0.5f, 0, 0});
  b.axis[1] = m.Dir({0, c.size.y * 0.5f, 0});
  b.axis[2] = m.Dir({0, 0, std::max(c.size.z, 1e-4f) * 0.5f});
  return b;
}

bool Overlap3D(const Box& a, const Box& b) {
  for (int i = 0; i < 3; ++i) {
    if (Separates(a, b, a.axis[i])) return false;
    if (Separates(a, b, b.axis[i])) return false;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (Separates(a, b, Cross(a.axis[i], b.axis[j]))) return false;
  return true;
}

bool Overlap2D(const Box& a, const Box& b) {
  auto flat = [](Box x) {
    for (auto& v : x.axis) v.z = 0;
    x.c.z = 0;
    x.axis[2] = {0, 0, 0};
    return x;
  };
  Box fa = flat(a), fb = flat(b);
  // A rectangle's edge normals are its own axes.
  for (int i = 0; i < 2; ++i) {
    if (Separates(fa, fb, fa.axis[i])) return false;
    if (Separates(fa, fb, fb.axis[i])) return false;
  }
  return true;
}

namespace {
// Whether boxes i and j may touch: one at least a trigger, their bounds meeting
// (edges touching count; a bound that is not a number meets nothing).
bool Meet(const std::vector<Vec2>& lo, const std::vector<Vec2>& hi, const std::vector<uint8_t>& flags, uint8_t trigger,
          size_t i, size_t j) {
  return ((flags[i] | flags[j]) & trigger) && lo[i].x <= hi[j].x && lo[j].x <= hi[i].x && lo[i].y <= hi[j].y &&
         lo[j].y <= hi[i].y;
}

bool SameBits(const Vec2& a, const Vec2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// The pairs of live boxes whose bounds meet (edges touching count) and of
// which one at least is a trigger, as (lower, higher) indices in scene order.
void Triggers::FindNear() {
  const size_t n = live_.size();
  near_.clear();
  // A stage's few boxes are swept along x, which costs less than keeping
  // anything for the next step.
  if (n <= kSweepMax) {
    lastLo_.clear();
    SweepNear();
    std::sort(near_.begin(), near_.end());
    return;
  }
  // More boxes go on a grid, which may be tall as well as wide. But most
  // steps move one box or a few of a stage's tens: the last pairs of the
  // boxes that kept their bounds stand, and only the moved ones are tested,
  // against every box, as the grid tests its boxes that are too big for it
  // or not finite. The same bounds and flags give the same pairs, whatever
  // world they came from.
  size_t moved = 0;
  bool again = n == lastLo_.size() && flags_ == lastNearFlags_;
  if (again) {
    moved_.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (!SameBits(lo_[i], lastLo_[i]) || !SameBits(hi_[i], lastHi_[i])) moved_[i] = 1, ++moved;
    // Each moved box meets every box: worth it for a few, where the grid's
    // cost grows with all of them; never for a growing share of a big world.
    again = moved * 4 <= n && moved <= kFewMoved;
  }
  lastLo_.assign(lo_.begin(), lo_.end());
  lastHi_.assign(hi_.begin(), hi_.end());
  lastNearFlags_.assign(flags_.begin(), flags_.end());  // before the grid marks its big boxes
  if (again) {
    for (const auto& pr : lastNear_)
      if (!moved_[pr.first] && !moved_[pr.second]) near_.push_back(pr);
    fresh_.clear();
    for (size_t i = 0; i < n; ++i) {
      if (!moved_[i]) continue;
      for (size_t j = 0; j < n; ++j)  // a pair of two moved boxes is tested once, from the earlier one
        if (j != i && !(moved_[j] && j < i) && Meet(lo_, hi_, flags_, kTrigger, i, j))
          fresh_.push_back({static_cast<uint32_t>(std::min(i, j)), static_cast<uint32_t>(std::max(i, j))});
    }
    std::sort(fresh_.begin(), fresh_.end());
    sortedNear_.resize(near_.size() + fresh_.size());
    std::merge(near_.begin(), near_.end(), fresh_.begin(), fresh_.end(), sortedNear_.begin());
    near_.swap(sortedNear_);
  } else {
    GridNear();
  }
  lastNear_.assign(near_.begin(), near_.end());
}

// Sweep along x: only boxes whose x ranges meet are tested.
void Triggers::SweepNear() {
  const size_t n = live_.size();
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = static_cast<uint32_t>(i);
  std::sort(order_.begin(), order_.end(), [&](uint32_t p, uint32_t q) { return lo_[p].x < lo_[q].x; });
  // Only a pair with a trigger in it can touch, so each box meets the
  // triggers whose x range is still open, and only a trigger meets the rest.
  openTriggers_.clear();
  openOthers_.clear();
  auto meet = [&](uint32_t b, std::vector<uint32_t>& open) {
    for (size_t q = 0; q < open.size();) {
      const uint32_t o = open[q];
      if (hi_[o].x < lo_[b].x) {  // closed for good: every later box starts further right
        open[q] = open.back();
        open.pop_back();
        continue;
      }
      if (lo_[b].y <= hi_[o].y && lo_[o].y <= hi_[b].y) near_.push_back({std::min(b, o), std::max(b, o)});
      ++q;
    }
  };
  for (size_t k = 0; k < n; ++k) {
    const uint32_t b = order_[k];
    const bool trigger = flags_[b] & kTrigger;
    meet(b, openTriggers_);
    if (trigger) meet(b, openOthers_);
    (trigger ? openTriggers_ : openOthers_).push_back(b);
  }
}

// Boxes binned on a grid about the size of a typical box, so the cost follows
// the number of near boxes however wide and tall the world is. Each box in
// turn meets the earlier boxes of its cells; a pair that shares several cells
// is taken in one, the cell of the lower corner of where their bounds meet.
// Boxes too big for the grid (or not finite) meet every box directly.
void Triggers::GridNear() {
  big_.clear();
  const size_t n = live_.size();
  // Pairs go in as (earlier, later), box by box: ordered by the later one.
  auto test = [&](size_t j, size_t i) {
    if (Meet(lo_, hi_, flags_, kTrigger, i, j)) near_.push_back({static_cast<uint32_t>(j), static_cast<uint32_t>(i)});
  };
  // The grid: its corner at the lowest bounds, its cell the median box size.
  double ox = 0, oy = 0;
  sizes_.clear();
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(lo_[i].x) || !std::isfinite(lo_[i].y) || !std::isfinite(hi_[i].x) || !std::isfinite(hi_[i].y)) {
      flags_[i] |= kBig;
      continue;
    }
    if (sizes_.empty() || lo_[i].x < ox) ox = lo_[i].x;
    if (sizes_.empty() || lo_[i].y < oy) oy = lo_[i].y;
    sizes_.push_back(std::max(hi_[i].x - lo_[i].x, hi_[i].y - lo_[i].y));
  }
  double perCell = 1;
  if (!sizes_.empty()) {
    std::nth_element(sizes_.begin(), sizes_.begin() + static_cast<long>(sizes_.size() / 2), sizes_.end());
    const double median = sizes_[sizes_.size() / 2];
    if (median > 1e-6) perCell = 1 / median;
  }
  constexpr double kMaxIndex = 1 << 30;
  constexpr uint64_t kMaxCells = 16;  // a box across more cells than this meets every box directly
  // Cell coordinates are never negative (the corner is the lowest bound), so
  // truncation floors them; one way of reckoning serves binning and counting.
  auto at = [&](float v, double origin) { return (v - origin) * perCell; };
  auto key = [](uint64_t x, uint64_t y) { return (x << 32) | y; };
  // The cells in a hash table: a chain of (cell, box) entries from each slot.
  int bits = 6;
  while ((size_t{1} << bits) < 4 * n) ++bits;
  heads_.assign(size_t{1} << bits, -1);
  entries_.clear();
  for (size_t i = 0; i < n; ++i) {
    const double fx1 = at(hi_[i].x, ox), fy1 = at(hi_[i].y, oy);
    const bool big = (flags_[i] & kBig) || !(fx1 < kMaxIndex) || !(fy1 < kMaxIndex);
    const uint64_t x0 = big ? 0 : static_cast<uint64_t>(at(lo_[i].x, ox)), y0 = big ? 0 : static_cast<uint64_t>(at(lo_[i].y, oy));
    const uint64_t x1 = big ? 0 : static_cast<uint64_t>(fx1), y1 = big ? 0 : static_cast<uint64_t>(fy1);
    if (big || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
      for (size_t j = 0; j < i; ++j) test(j, i);
      big_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    for (uint32_t g : big_) test(g, i);
    const bool oneCell = x0 == x1 && y0 == y1;  // then it shares one cell at most with any box
    for (uint64_t x = x0; x <= x1; ++x)
      for (uint64_t y = y0; y <= y1; ++y) {
        const uint64_t k = key(x, y);
        int32_t& head = heads_[(k * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
        for (int32_t e = head; e >= 0; e = entries_[static_cast<size_t>(e)].next) {
          const Entry& en = entries_[static_cast<size_t>(e)];
          if (en.cell != k) continue;
          const size_t before = near_.size();
          test(en.box, i);
          // Met here, but counted only in the cell where their bounds' overlap begins.
          if (!oneCell && near_.size() > before &&
              key(static_cast<uint64_t>(at(std::max(lo_[i].x, lo_[en.box].x), ox)),
                  static_cast<uint64_t>(at(std::max(lo_[i].y, lo_[en.box].y), oy))) != k)
            near_.pop_back();
        }
        entries_.push_back({k, static_cast<uint32_t>(i), head});
        head = static_cast<int32_t>(entries_.size() - 1);
      }
  }
  // Into scene order by the earlier box, which keeps the later ones in order:
  // a counting sort, as the pairs may be many.
  counts_.assign(n + 1, 0);
  for (const auto& pr : near_) ++counts_[pr.first + 1];
  for (size_t i = 0; i < n; ++i) counts_[i + 1] += counts_[i];
  sortedNear_.resize(near_.size());
  for (const auto& pr : near_) sortedNear_[counts_[pr.first]++] = pr;
  near_.swap(sortedNear_);
}

// Chains taken in another world say nothing of this one.
void Triggers::UseWorld(const World& w) {
  if (chainsWorld_ == &w) return;
  chains_.clear();
  chainsWorld_ = &w;
}

Triggers::Chain& Triggers::ChainOf(const Object& o, size_t place) {
  if (chains_.size() <= place) chains_.resize(place + 1);
  Chain& chain = chains_[place];
  if (!(chain.id == o.id())) {
    chain.id = o.id();
    chain.root = false;
    chain.levels.clear();
  }
  return chain;
}

void Triggers::Reserve(const World& world, const std::vector<ObjectId>& colliders) {
  UseWorld(world);
  for (size_t i = 0; i < colliders.size(); ++i)
    if (const Object* o = world.Get(colliders[i])) {
      size_t depth = 0;
      for (const Object* p = o; p; p = world.Get(p->parent())) ++depth;
      if (depth > 1) ChainOf(*o, i).levels.reserve(depth);  // a root keeps no levels
    }
}

const Box& Triggers::TakeBox(const World& w, const Object& o, size_t place) {
  Chain& chain = ChainOf(o, place);
  std::vector<Level>& levels = chain.levels;
  // Bitwise, so that what is kept is what would be computed again.
  // memcpy, not std::bit_cast: the browser build's library lacks it.
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  auto same = [&](const Vec3& a, const Vec3& b) {
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
  };
  auto sameLevel = [&](const Level& l, const Object& p) {
    return l.id == p.id() && same(l.position, p.localPosition()) && same(l.euler, p.localEuler()) &&
           same(l.scale, p.localScale());
  };
  const BoxCollider& c = *o.collider;
  if (!w.Get(o.parent())) {
    if (chain.root && same(chain.position, o.localPosition()) && same(chain.euler, o.localEuler()) &&
        same(chain.scale, o.localScale()) && same(chain.size, c.size) && same(chain.offset, c.offset))
      return chain.box;
    // A root that moved (most moving boxes): its matrix is its own, so the
    // record is all it needs and no level is kept.
    levels.clear();
    chain.root = true;
    chain.position = o.localPosition();
    chain.euler = o.localEuler();
    chain.scale = o.localScale();
    chain.size = c.size;
    chain.offset = c.offset;
    chain.box = ColliderBox(w.LocalMatrix(o), o);
    retaken_ = true;
    return chain.box;
  }
  size_t k = 0;
  const Object* p = &o;
  for (; p && k < levels.size() && sameLevel(levels[k], *p); p = w.Get(p->parent())) ++k;
  const bool moved = k < levels.size() || p;
  levels.resize(k);
  for (; p; p = w.Get(p->parent())) {
    const Mat4 local = w.LocalMatrix(*p);
    levels.push_back({p->id(), p->localPosition(), p->localEuler(), p->localScale(),
                      levels.empty() ? local : local * levels.back().m});
  }
  if (moved || !same(chain.size, c.size) || !same(chain.offset, c.offset)) {
    chain.size = c.size;
    chain.offset = c.offset;
    chain.box = ColliderBox(levels.back().m, o);
    retaken_ = true;
  }
  chain.root = false;
  return chain.box;
}

// The touching pairs of this step's live boxes, into now_.
void Triggers::FindPairs() {
  now_.clear();
  const size_t n = live_.size();
  lo_.resize(n);
  hi_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Box& bx = boxes_[i];
    const float ex = std::fabs(bx.axis[0].x) + std::fabs(bx.axis[1].x) + std::fabs(bx.axis[2].x);
    const float ey = std::fabs(bx.axis[0].y) + std::fabs(bx.axis[1].y) + std::fabs(bx.axis[2].y);
    lo_[i] = {bx.c.x - ex, bx.c.y - ey};
    hi_[i] = {bx.c.x + ex, bx.c.y + ey};
  }
  FindNear();
  for (const auto& [i, j] : near_) {
    const bool is2D = flags_[i] & k2D;
    if (is2D != bool(flags_[j] & k2D)) continue;
    bool hit = is2D ? Overlap2D(boxes_[i], boxes_[j]) : Overlap3D(boxes_[i], boxes_[j]);
    if (hit) now_.push_back({live_[i], live_[j], is2D, i, j});
  }
}

// Which pairs of the last step touch now, and which of now touched then. The
// search gives pairs in the order of their places in live_, so while the live
// boxes are those of the last step, both lists are in one order and a merge
// tells it; otherwise each list is sorted by handle and searched.
void Triggers::Match(bool unchanged, bool sameLive) {
  const std::vector<Pair>& previous = previous_;
  stillTouching_.assign(previous.size(), unchanged);
  wasTouching_.assign(now_.size(), unchanged);
  if (unchanged) return;
  if (sameLive) {
    for (size_t p = 0, q = 0; p < previous.size() && q < now_.size();) {
      const Pair &was = previous[p], &is = now_[q];
      if (was.i == is.i && was.j == is.j)
        stillTouching_[p++] = wasTouching_[q++] = 1;
      else if (std::tie(was.i, was.j) < std::tie(is.i, is.j))
        ++p;
      else
        ++q;
    }
    return;
  }
  auto byKey = [&](const Pair& p, const Pair& q) {
    return std::tie(p.a.index, p.a.gen, p.b.index, p.b.gen) < std::tie(q.a.index, q.a.gen, q.b.index, q.b.gen);
  };
  sortedNow_.assign(now_.begin(), now_.end());
  std::sort(sortedNow_.begin(), sortedNow_.end(), byKey);
  sortedPrev_.assign(previous.begin(), previous.end());
  std::sort(sortedPrev_.begin(), sortedPrev_.end(), byKey);
  for (size_t k = 0; k < previous.size(); ++k)
    stillTouching_[k] = std::binary_search(sortedNow_.begin(), sortedNow_.end(), previous[k], byKey);
  for (size_t k = 0; k < now_.size(); ++k)
    wasTouching_[k] = std::binary_search(sortedPrev_.begin(), sortedPrev_.end(), now_[k], byKey);
}

void Triggers::Step(World& world) {
  candidates_.clear();
  world.Each([&](Object& o) {
    if (o.collider) candidates_.push_back(o.id());
  });
  Step(world, candidates_, world.LastOrder());
}

void Triggers::Step(World& world, const std::vector<ObjectId>& candidates, uint64_t mark) {
  UseWorld(world);
  live_.clear();
  boxes_.clear();
  flags_.clear();
  retaken_ = false;
  // A box's place is its index in the list, and past the list for those made
  // since: an object gone leaves its place empty rather than moving the rest.
  auto take = [&](Object& o, size_t place) {
    if (Live(o)) {
      live_.push_back(o.id());
      boxes_.push_back(TakeBox(world, o, place));
      flags_.push_back(static_cast<uint8_t>((o.collider->trigger ? kTrigger : 0) | (o.collider->is2D ? k2D : 0)));
    }
  };
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i + kAhead < candidates.size()) world.Prefetch(candidates[i + kAhead]);
    if (Object* o = world.Get(candidates[i])) take(*o, i);
  }
  size_t place = candidates.size();
  world.EachSince(mark, [&](Object& o) { take(o, place++); });
  // Nothing moved, came or went since the pairs were found: they stand, and
  // every one of them stays.
  const bool sameLive = live_ == lastLive_;
  const bool unchanged = !retaken_ && sameLive && flags_ == lastFlags_;
  if (unchanged) {
    now_.assign(pairs_.begin(), pairs_.end());
  } else {
    if (!sameLive) lastLive_.assign(live_.begin(), live_.end());
    lastFlags_.assign(flags_.begin(), flags_.end());  // before the grid marks its big boxes
    FindPairs();
  }
  previous_.swap(pairs_);
  pairs_.assign(now_.begin(), now_.end());
  Match(unchanged, sameLive);
  const std::vector<Pair>& previous = previous_;
  // Exits: pairs that were touching and are still both live but apart now.
  for (size_t k = 0; k < previous.size(); ++k) {
    const Pair& p = previous[k];
    if (stillTouching_[k] || p.is2D) continue;
    Object* a = world.Get(p.a);
    Object* b = world.Get(p.b);
    if (!a || !b || !Live(*a) || !Live(*b)) continue;  // gone or switched off: no exit
    Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
    Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
  }
  for (size_t k = 0; k < now_.size(); ++k) {
    const Pair& p = now_[k];
    const bool was = wasTouching_[k];
    if (p.is2D) {
      if (!was) {
        Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerEnter2D(other); });
        Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerEnter2D(other); });
      }
      continue;
    }
    if (!was) {
      Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerEnter(other); });
      Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerEnter(other); });
    } else {
      Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerStay(other); });
      Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerStay(other); });
    }
  }
}

}  // namespace host
