#include "host/physics/triggers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "host/core/boundary.h"
#include "host/core/quote.h"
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

bool IsLive(const Object& o) { return o.collider && o.collider->enabled && o.activeInHierarchy() && !o.destroying(); }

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
bool Meet(Vec2 lo1, Vec2 hi1, Vec2 lo2, Vec2 hi2) {
  // Edges touching count; a bound that is not a number meets nothing.
  return lo1.x <= hi2.x && lo2.x <= hi1.x && lo1.y <= hi2.y && lo2.y <= hi1.y;
}
uint64_t CellKey(uint64_t x, uint64_t y) { return (x << 32) | y; }
}  // namespace

bool Triggers::Before(const Pair& p, const Pair& q) { return std::tie(p.orderA, p.orderB) < std::tie(q.orderA, q.orderB); }

// Whether `p` is in `sorted` at or after place `at`, which moves on past the
// pairs before `p`: a merge, as both lists are in pair order.
bool Triggers::Has(const std::vector<Pair>& sorted, size_t& at, const Pair& p) {
  while (at < sorted.size() && Before(sorted[at], p)) ++at;
  return at < sorted.size() && !Before(p, sorted[at]);
}

void Triggers::Clear(const std::string& scene) {
  pairs_.clear();
  previous_.clear();
  scene_ = scene;
  warned_ = false;
}

bool Triggers::Consider(uint32_t i, uint32_t j) {
  const LiveBox &a = live_[i], &b = live_[j];
  if (!(a.trigger || b.trigger) || a.is2D != b.is2D || !Meet(a.lo, a.hi, b.lo, b.hi)) return true;
  if (++found_ > kMaxPairs) {
    limited_ = true;
    limitAt_[0] = i;
    limitAt_[1] = j;
    return false;
  }
  if (a.is2D ? Overlap2D(a.box, b.box) : Overlap3D(a.box, b.box)) {
    if (i > j) std::swap(i, j);
    pairs_.push_back({live_[i].id, live_[j].id, live_[i].order, live_[j].order, a.is2D});
  }
  return true;
}

// The touching pairs of the live boxes into pairs_, in scene order. Boxes go
// on a uniform grid whose cell is the median box size, so a box meets only the
// boxes of its few cells however wide the world. A pair is never made of two
// non-triggers, so in a cell the triggers meet everything and the rest nothing.
//
// Past kMaxPairs pairs whose bounds meet, the search stops: the pairs found so
// far stand (those of the big boxes, then slot by slot: the same ones each
// step while the pile stays) and the rest are apart for this step. The step's
// time and memory stay those of kMaxPairs pairs.
void Triggers::FindPairs() {
  pairs_.clear();
  found_ = 0;
  limited_ = false;
  const size_t n = live_.size();
  // The grid's corner at the lowest finite bounds, its cell the median size.
  double ox = 0, oy = 0;
  sizes_.clear();
  for (LiveBox& l : live_) {
    l.big = !std::isfinite(l.lo.x) || !std::isfinite(l.lo.y) || !std::isfinite(l.hi.x) || !std::isfinite(l.hi.y);
    if (l.big) continue;
    if (sizes_.empty() || l.lo.x < ox) ox = l.lo.x;
    if (sizes_.empty() || l.lo.y < oy) oy = l.lo.y;
    sizes_.push_back(std::max(l.hi.x - l.lo.x, l.hi.y - l.lo.y));
  }
  double perCell = 1;
  if (!sizes_.empty()) {
    auto mid = sizes_.begin() + static_cast<long>(sizes_.size() / 2);
    std::nth_element(sizes_.begin(), mid, sizes_.end());
    if (*mid > 1e-6) perCell = 1 / static_cast<double>(*mid);
  }
  // Cell coordinates are never negative (the corner is the lowest bound), so
  // truncation floors them. A box across more cells than kMaxCells, or too far
  // out for a cell index, is big.
  constexpr double kMaxIndex = 1 << 30;
  constexpr uint64_t kMaxCells = 16;
  auto cellX = [&](float v) { return static_cast<uint64_t>((v - ox) * perCell); };
  auto cellY = [&](float v) { return static_cast<uint64_t>((v - oy) * perCell); };
  entries_.clear();
  big_.clear();
  for (uint32_t i = 0; i < n; ++i) {
    LiveBox& l = live_[i];
    if (!l.big && (l.hi.x - ox) * perCell < kMaxIndex && (l.hi.y - oy) * perCell < kMaxIndex) {
      const uint64_t x0 = cellX(l.lo.x), x1 = cellX(l.hi.x), y0 = cellY(l.lo.y), y1 = cellY(l.hi.y);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCells) {
        for (uint64_t x = x0; x <= x1; ++x)
          for (uint64_t y = y0; y <= y1; ++y) entries_.push_back({CellKey(x, y), i, l.trigger, l.is2D});
        continue;
      }
    }
    l.big = true;
    big_.push_back(i);
  }
  // The entries by cell, through a hash of the cell into a table of about
  // their number: a counting sort, which keeps each slot's entries in scene
  // order. Cells that share a slot are told apart by their keys.
  int bits = 4;
  while ((size_t{1} << bits) < entries_.size()) ++bits;
  auto slot = [&](uint64_t cell) { return static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> (64 - bits)); };
  // A pair that shares several cells is taken in the first of them that the
  // search reaches (by slot, then key), so each time the search meets a pair
  // it has found it already or finds it now: past the limit it has met each
  // pair at most kMaxCells times, and its work is bounded with its pairs.
  auto FirstShared = [&](const LiveBox& a, const LiveBox& b, uint64_t cell, size_t at) {
    const uint64_t x0 = cellX(std::max(a.lo.x, b.lo.x)), x1 = cellX(std::min(a.hi.x, b.hi.x));
    const uint64_t y0 = cellY(std::max(a.lo.y, b.lo.y)), y1 = cellY(std::min(a.hi.y, b.hi.y));
    for (uint64_t x = x0; x <= x1; ++x)
      for (uint64_t y = y0; y <= y1; ++y) {
        const uint64_t c = CellKey(x, y);
        const size_t sc = slot(c);
        if (sc < at || (sc == at && c < cell)) return false;
      }
    return true;
  };
  starts_.assign((size_t{1} << bits) + 1, 0);
  for (const Entry& en : entries_) ++starts_[slot(en.cell) + 1];
  for (size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
  bySlot_.resize(entries_.size());
  for (const Entry& en : entries_) bySlot_[starts_[slot(en.cell)]++] = en;  // each start now the next slot's
  [&] {
    // A big trigger meets every other box (another big trigger from the
    // earlier one); a big non-trigger, the triggers on the grid. So a pile of
    // big non-triggers makes no work either.
    for (uint32_t g : big_)
      if (live_[g].trigger)
        for (uint32_t j = 0; j < n; ++j)
          if (j != g && !(live_[j].big && live_[j].trigger && j < g) && !Consider(g, j)) return;
    if (big_.size() > 0)
      for (uint32_t t = 0; t < n; ++t)
        if (live_[t].trigger && !live_[t].big)
          for (uint32_t g : big_)
            if (!live_[g].trigger && !Consider(t, g)) return;
    // In a slot each trigger meets the others of its cell: the later triggers
    // and every other box.
    for (size_t k = 0, s = 0; k + 1 < starts_.size(); s = starts_[k++]) {
      const size_t e = starts_[k];
      for (size_t p = s; p < e; ++p) {
        const Entry& ep = bySlot_[p];
        if (!ep.trigger) continue;
        for (size_t q = s; q < e; ++q) {
          const Entry& eq = bySlot_[q];
          if (q == p || eq.cell != ep.cell || (eq.trigger && q < p) || eq.is2D != ep.is2D) continue;
          const LiveBox &a = live_[ep.box], &b = live_[eq.box];
          if (!Meet(a.lo, a.hi, b.lo, b.hi) || !FirstShared(a, b, ep.cell, k)) continue;
          if (!Consider(ep.box, eq.box)) return;
        }
      }
    }
  }();
  std::sort(pairs_.begin(), pairs_.end(), Before);
}

void Triggers::Step(World& world, const std::vector<ObjectId>& candidates, uint64_t mark) {
  live_.clear();
  bool anyTrigger = false;
  auto take = [&](const Object& o) {
    if (!IsLive(o)) return;
    live_.push_back({o.id(), o.sceneOrder(), {}, {}, {}, o.collider->trigger, o.collider->is2D, false});
    anyTrigger |= o.collider->trigger;
  };
  for (ObjectId id : candidates)
    if (const Object* o = world.Get(id)) take(*o);
  world.EachSince(mark, take);
  // Without a trigger no pair can touch, and no box is needed. Most steps of
  // a stage have none live (a stage switches its triggers on for one task):
  // bench/playthrough_bench's whole walk takes 15 ms rather than 21 ms.
  if (anyTrigger)
    for (LiveBox& l : live_) {
      const Box& b = l.box = WorldBox(world, *world.Get(l.id));
      const float ex = std::fabs(b.axis[0].x) + std::fabs(b.axis[1].x) + std::fabs(b.axis[2].x);
      const float ey = std::fabs(b.axis[0].y) + std::fabs(b.axis[1].y) + std::fabs(b.axis[2].y);
      l.lo = {b.c.x - ex, b.c.y - ey};
      l.hi = {b.c.x + ex, b.c.y + ey};
    }

  previous_.swap(pairs_);
  if (anyTrigger) {
    FindPairs();
  } else {
    pairs_.clear();
    limited_ = false;
  }
  if (limited_ && !warned_) {
    warned_ = true;
    auto name = [&](uint32_t k) { return Quote(world.Get(live_[k].id)->name); };
    Diag("scene " + Quote(scene_) + ": more than " + std::to_string(kMaxPairs) +
         " pairs of boxes meet in one physics step (" + std::to_string(live_.size()) + " boxes, among them " +
         name(limitAt_[0]) + " and " + name(limitAt_[1]) + "); the pairs past the limit are left out");
  }

  // Exits: pairs that were touching and are still both live but apart now.
  size_t at = 0;
  for (const Pair& p : previous_) {
    if (Has(pairs_, at, p) || p.is2D) continue;
    Object* a = world.Get(p.a);
    Object* b = world.Get(p.b);
    if (!a || !b || !IsLive(*a) || !IsLive(*b)) continue;  // gone or switched off: no exit
    Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
    Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
  }
  at = 0;
  for (const Pair& p : pairs_) {
    const bool was = Has(previous_, at, p);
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
