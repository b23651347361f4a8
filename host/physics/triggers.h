#pragma once
// Box colliders as triggers: enter, stay (once per physics step) and exit for
// 3D boxes; enter for 2D boxes. Boxes follow the transform tree (rotated, scaled).
#include <cstdint>
#include <utility>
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
  // Room for a busy stage's boxes and pairs, so the first steps allocate nothing.
  Triggers() {
    for (auto* v : {&pairs_, &now_, &previous_, &sortedNow_, &sortedPrev_}) v->reserve(64);
    for (auto* v : {&lo_, &hi_}) v->reserve(128);
    for (auto* v : {&big_, &order_, &openTriggers_, &openOthers_}) v->reserve(128);
    stillTouching_.reserve(64);
    wasTouching_.reserve(64);
    sizes_.reserve(128);
    flags_.reserve(128);
    lastFlags_.reserve(128);
    live_.reserve(128);
    lastLive_.reserve(128);
    boxes_.reserve(128);
    near_.reserve(256);
    entries_.reserve(512);
    heads_.reserve(1024);
    counts_.reserve(256);
    sortedNear_.reserve(256);
    for (auto* v : {&lastLo_, &lastHi_}) v->reserve(128);
    for (auto* v : {&lastNearFlags_, &moved_}) v->reserve(128);
    for (auto* v : {&lastNear_, &fresh_}) v->reserve(256);
  }
  // One physics step over every live box of the world.
  void Step(World& world);
  // The same, when the objects that may carry a collider are known: those of
  // `candidates` (in scene order) and any made after `mark` (World::LastOrder).
  void Step(World& world, const std::vector<ObjectId>& candidates, uint64_t mark);
  // Room for the boxes of these objects, so that a collider switched on later
  // allocates nothing when its box is first taken.
  void Reserve(const World& world, const std::vector<ObjectId>& colliders);
  void Clear() {
    pairs_.clear();
    previous_.clear();
    chains_.clear();
    lastLive_.clear();
  }
  size_t PairCount() const { return pairs_.size(); }

 private:
  struct Pair {
    ObjectId a, b;
    bool is2D;
    uint32_t i, j;  // a's and b's places in live_ of the step that found the pair
  };
  std::vector<Pair> pairs_;
  std::vector<Pair> now_;
  std::vector<Pair> previous_;
  std::vector<ObjectId> live_, candidates_;
  // The live boxes and their flags of the step that found `pairs_`: when a
  // step has the same and no box was taken again, the same pairs touch.
  std::vector<ObjectId> lastLive_;
  std::vector<uint8_t> lastFlags_;
  bool retaken_ = false;  // a box of this step was taken again
  std::vector<Box> boxes_;
  std::vector<Vec2> lo_, hi_;  // bounds of each live box in x and y
  static constexpr uint8_t kTrigger = 1, k2D = 2, kBig = 4;  // kBig: off the grid
  std::vector<uint8_t> flags_;  // of each live box
  std::vector<std::pair<uint32_t, uint32_t>> near_;
  // The near pairs are a function of the bounds and flags alone: those of the
  // last search, and its pairs, so a step that moved a few boxes tests only those.
  std::vector<Vec2> lastLo_, lastHi_;
  std::vector<uint8_t> lastNearFlags_, moved_;
  std::vector<std::pair<uint32_t, uint32_t>> lastNear_, fresh_;
  // The broad phase's grid: a hash table of chains of (cell, box) entries;
  // boxes too big for it; box sizes, to choose the cell; the sort of pairs.
  struct Entry {
    uint64_t cell;
    uint32_t box;
    int32_t next;
  };
  std::vector<int32_t> heads_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> big_, counts_;
  std::vector<std::pair<uint32_t, uint32_t>> sortedNear_;
  std::vector<float> sizes_;
  // The sweep's boxes by their left edge, and those whose x range it has not passed.
  std::vector<uint32_t> order_, openTriggers_, openOthers_;
  static constexpr size_t kSweepMax = 16;
  static constexpr size_t kFewMoved = 16;  // moved boxes tested against all, the rest keeping their pairs
  void FindPairs();
  void FindNear();
  void SweepNear();
  void GridNear();
  std::vector<Pair> sortedNow_, sortedPrev_;
  // Of each pair of previous_, whether it touches now; of each of now_, whether it touched.
  std::vector<uint8_t> stillTouching_, wasTouching_;
  void Match(bool unchanged, bool sameLive);
  // Each box's transform chain as last taken, from its object up to the root:
  // every level's local transform and the product of the chain up to it. A step
  // multiplies again only from the lowest level that changed, the same products
  // in the same order as World::WorldMatrix, and takes the box again only when
  // its matrix or collider changed, so the boxes are the same bits as WorldBox.
  struct Level {
    ObjectId id;
    Vec3 position, euler, scale;
    Mat4 m;
  };
  struct Chain {
    ObjectId id;
    // A root's chain is its one level, kept here rather than in `levels`: a
    // root (most boxes) is told and taken again from this record alone.
    bool root = false;
    Vec3 position, euler, scale;
    Vec3 size, offset;  // of the collider the box was taken for
    Box box;
    std::vector<Level> levels;
  };
  // By place in the step's walk, so a step reads them one after another; a
  // place that holds another object than last time starts its chain afresh.
  std::vector<Chain> chains_;
  const World* chainsWorld_ = nullptr;
  void UseWorld(const World& w);
  Chain& ChainOf(const Object& o, size_t place);
  const Box& TakeBox(const World& w, const Object& o, size_t place);
};

}  // namespace host
