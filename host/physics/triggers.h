#pragma once
// Box colliders as triggers: enter, stay (once per physics step) and exit for
// 3D boxes; enter for 2D boxes. Boxes follow the transform tree (rotated, scaled).
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/transform.h"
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
// The box of `o`'s collider under its world matrix `m`.
Box ColliderBox(const Mat4& m, const Object& o);
bool Overlap3D(const Box& a, const Box& b);
bool Overlap2D(const Box& a, const Box& b);

class Triggers {
 public:
  // Past this many pairs whose bounds meet in one step (a pile of thousands
  // of boxes, never a stage) the step stops looking: see FindPairs.
  static constexpr size_t kMaxPairs = 100000;

  // Room for a busy stage's boxes and pairs, so that a steady frame allocates
  // nothing when more of them meet than before.
  Triggers() {
    live_.reserve(64);
    sizes_.reserve(64);
    big_.reserve(64);
    for (auto* v : {&entries_, &bySlot_}) v->reserve(256);
    starts_.reserve(1024);
    for (auto* v : {&pairs_, &previous_}) v->reserve(64);
  }

  // One physics step over the live boxes of `candidates` (in scene order) and
  // of the objects made after `mark` (World::LastOrder).
  void Step(World& world, const std::vector<ObjectId>& candidates, uint64_t mark);
  // A new scene: no pairs, and the name its diagnostic gives.
  void Clear(const std::string& scene = {});
  size_t PairCount() const { return pairs_.size(); }

 private:
  struct LiveBox {
    ObjectId id;
    uint64_t order;  // the object's scene order
    Box box;
    Vec2 lo, hi;  // bounds in x and y
    bool trigger, is2D;
    bool big;  // too big for the grid, or not finite: meets every box directly
  };
  // A touching pair: a before b in scene order. Pairs go in the order of
  // their objects' scene orders, which never change: so last step's pairs and
  // this step's are in one order, and a merge tells which touched before.
  struct Pair {
    ObjectId a, b;
    uint64_t orderA, orderB;
    bool is2D;
  };
  // A box's entry in one grid cell, with its box's kind at hand.
  struct Entry {
    uint64_t cell;
    uint32_t box;
    bool trigger, is2D;
  };
  static bool Before(const Pair& p, const Pair& q);
  static bool Has(const std::vector<Pair>& sorted, size_t& at, const Pair& p);
  void FindPairs();
  // Counts and tests a candidate pair of live boxes; false once past the limit.
  bool Consider(uint32_t i, uint32_t j);

  std::vector<LiveBox> live_;
  std::vector<Entry> entries_, bySlot_;
  std::vector<size_t> starts_;  // of each slot's entries in bySlot_
  std::vector<uint32_t> big_;  // boxes off the grid
  std::vector<float> sizes_;
  size_t found_ = 0;  // this step's pairs whose bounds meet
  bool limited_ = false;          // past the limit
  uint32_t limitAt_[2] = {0, 0};  // the pair that went past it
  std::vector<Pair> pairs_, previous_;
  std::string scene_;
  bool warned_ = false;  // the limit's diagnostic, once per scene
};

}  // namespace host
