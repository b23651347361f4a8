#include "host/physics/triggers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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

Box WorldBox(const World& w, const Object& o) {
  Mat4 m = w.WorldMatrix(o);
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
// The box's extent along one world axis; a box with a non-finite corner spans
// everything, so it is still tested against every other box.
void Extent(const Box& b, float Vec3::*axis, float& lo, float& hi) {
  const float r = std::fabs(b.axis[0].*axis) + std::fabs(b.axis[1].*axis) + std::fabs(b.axis[2].*axis);
  lo = b.c.*axis - r;
  hi = b.c.*axis + r;
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = -INFINITY;
    hi = INFINITY;
  }
}
}  // namespace

void Triggers::Step(World& world) {
  live_.clear();
  boxes_.clear();
  world.Each([&](Object& o) {
    if (Live(o)) {
      live_.push_back(o.id());
      boxes_.push_back(WorldBox(world, o));
    }
  });
  // Broad phase: the world is cut into horizontal bands; in each band the boxes
  // are swept sorted by their left edge, so only boxes whose x and y extents
  // meet reach the exact test. A box is in every band it reaches; one taller
  // than kMaxBands bands is tested against every box instead. The pairs are
  // then put back in scene order, which is the order their events go out in.
  constexpr float kBand = 2.0f;
  constexpr float kMaxBands = 32;
  spans_.clear();
  wide_.clear();
  for (uint32_t i = 0; i < live_.size(); ++i) {
    Span sp{};
    sp.i = i;
    Extent(boxes_[i], &Vec3::x, sp.lo, sp.hi);
    Extent(boxes_[i], &Vec3::y, sp.ylo, sp.yhi);
    const float first = std::floor(sp.ylo / kBand), last = std::floor(sp.yhi / kBand);
    if (!(last - first < kMaxBands)) {
      wide_.push_back(sp);
      continue;
    }
    for (float b = first; b <= last; ++b) {
      sp.band = static_cast<int32_t>(b);
      spans_.push_back(sp);
    }
  }
  std::sort(spans_.begin(), spans_.end(), [](const Span& p, const Span& q) {
    return std::tie(p.band, p.lo, p.i) < std::tie(q.band, q.lo, q.i);
  });
  candidates_.clear();
  auto meet = [&](const Span& p, const Span& q) {
    if (p.ylo > q.yhi || q.ylo > p.yhi || p.lo > q.hi || q.lo > p.hi) return;
    candidates_.push_back({std::min(p.i, q.i), std::max(p.i, q.i)});
  };
  for (size_t k = 0; k < spans_.size(); ++k)
    for (size_t m = k + 1; m < spans_.size() && spans_[m].band == spans_[k].band && spans_[m].lo <= spans_[k].hi; ++m)
      meet(spans_[k], spans_[m]);
  for (size_t k = 0; k < wide_.size(); ++k) {
    for (size_t m = k + 1; m < wide_.size(); ++m) meet(wide_[k], wide_[m]);
    for (const Span& q : spans_) meet(wide_[k], q);
  }
  // A pair of tall boxes meets in several bands.
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  now_.clear();
  for (auto [i, j] : candidates_) {
    const Object& a = *world.Get(live_[i]);
    const Object& b = *world.Get(live_[j]);
    if (a.collider->is2D != b.collider->is2D) continue;
    if (!a.collider->trigger && !b.collider->trigger) continue;
    bool hit = a.collider->is2D ? Overlap2D(boxes_[i], boxes_[j]) : Overlap3D(boxes_[i], boxes_[j]);
    if (hit) now_.push_back({live_[i], live_[j], a.collider->is2D});
  }
  auto before = [](const Pair& p, const Pair& q) {
    return std::tie(p.a.index, p.a.gen, p.b.index, p.b.gen) < std::tie(q.a.index, q.a.gen, q.b.index, q.b.gen);
  };
  std::vector<Pair>& previous = previous_;
  previous.swap(pairs_);
  pairs_.assign(now_.begin(), now_.end());
  sortedNow_.assign(now_.begin(), now_.end());
  std::sort(sortedNow_.begin(), sortedNow_.end(), before);
  sortedPrevious_.assign(previous.begin(), previous.end());
  std::sort(sortedPrevious_.begin(), sortedPrevious_.end(), before);
  auto contains = [&](const std::vector<Pair>& sorted, const Pair& p) {
    return std::binary_search(sorted.begin(), sorted.end(), p, before);
  };
  // Exits: pairs that were touching and are still both live but apart now.
  for (const Pair& p : previous) {
    if (contains(sortedNow_, p) || p.is2D) continue;
    Object* a = world.Get(p.a);
    Object* b = world.Get(p.b);
    if (!a || !b || !Live(*a) || !Live(*b)) continue;  // gone or switched off: no exit
    Send(world, p.a, p.b, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
    Send(world, p.b, p.a, [](Behaviour& h, Object& other) { h.OnTriggerExit(other); });
  }
  for (const Pair& p : now_) {
    bool was = contains(sortedPrevious_, p);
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
