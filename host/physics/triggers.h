#pragma once
// Box colliders as triggers: enter, stay (once per physics step) and exit for
// 3D boxes; enter for 2D boxes. Boxes follow the transform tree (rotated, scaled).
#include <cstdint>
#include <vector>

#include "host/core/types.h"

namespace host {

class World;
class Object;

// World-space box: centre, three half-axes.
struct Box {
  Vec3 c;
  Vec3 axis[3];
};

Box WorldBox(const World& w, const Object& o);
bool Overlap3D(const Box& a, const Box& b);
bool Overlap2D(const Box& a, const Box& b);

class Triggers {
 public:
  // Room for a busy stage's boxes and pairs, so the first steps allocate nothing.
  Triggers() {
    for (auto* v : {&pairs_, &now_, &previous_, &sortedNow_, &sortedPrevious_}) v->reserve(64);
    live_.reserve(128);
    boxes_.reserve(128);
    spans_.reserve(256);
    candidates_.reserve(256);
  }
  void Step(World& world);
  void Clear() {
    pairs_.clear();
    previous_.clear();
  }
  size_t PairCount() const { return pairs_.size(); }

 private:
  struct Pair {
    ObjectId a, b;
    bool is2D;
  };
  // A box's extent on the world x and y axes within one horizontal band of
  // the world, for the broad phase.
  struct Span {
    int32_t band;
    float lo, hi, ylo, yhi;
    uint32_t i;  // index into live_
  };
  std::vector<Pair> pairs_;
  std::vector<Pair> now_;
  std::vector<Pair> previous_;
  std::vector<Pair> sortedNow_, sortedPrevious_;  // for lookups by ids
  std::vector<ObjectId> live_;
  std::vector<Box> boxes_;
  std::vector<Span> spans_;
  std::vector<Span> wide_;  // boxes too tall for bands: tested against all
  std::vector<std::pair<uint32_t, uint32_t>> candidates_;
};

}  // namespace host
