#pragma once
// The world: every live object in scene order, their behaviours, the transform
// tree, lookup by name, and end-of-frame destruction.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/behaviour.h"
#include "host/core/object.h"
#include "host/core/transform.h"
#include "host/core/material.h"

namespace host {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects ------------------------------------------------------------
  ObjectId Create(std::string name, ObjectId parent = {});
  Object* Get(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return (s.gen == id.gen && s.obj) ? s.obj.get() : nullptr;
  }
  // Asks for an object's first two lines ahead of a walk's reaching it: a walk
  // over scattered objects then waits on several at once, not each in turn.
  void Prefetch(ObjectId id) const {
    if (id.index >= slots_.size()) return;
    if (const Object* o = slots_[id.index].obj.get()) {
      __builtin_prefetch(o);
      __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    }
  }
  Object& Require(ObjectId id, std::string_view what) const;  // throws HostError
  // First match in scene order; active objects win over inactive ones.
  Object* Find(std::string_view name) const;
  // "a/b/c": a root (or any object) named a, its child b, its child c.
  Object* FindPath(std::string_view path) const;
  Object* FindChild(const Object& from, std::string_view path) const;
  std::vector<ObjectId> Ordered() const;  // live objects, scene order
  // Visits live objects in scene order without copying the list. Objects made
  // during the walk are visited too; destruction only marks, so it is safe.
  template <class F>
  void Each(F&& f) const {
    for (size_t i = 0; i < order_.size(); ++i)
      if (Object* o = Get(order_[i])) f(*o);
  }
  // The objects with a collider, an animator or particles, in scene order.
  void FindParts(std::vector<ObjectId>& colliders, std::vector<ObjectId>& animators,
                 std::vector<ObjectId>& emitters) const;
  // The newest object's scene order: objects made after it have higher ones.
  uint64_t LastOrder() const { return nextOrder_ - 1; }
  // Visits the objects made after `mark` (an earlier LastOrder()) in scene
  // order, those made during the walk too.
  template <class F>
  void EachSince(uint64_t mark, F&& f) const {
    size_t i = order_.size();
    while (i > 0) {
      const Object* o = Get(order_[i - 1]);
      if (o && o->order_ <= mark) break;
      --i;
    }
    for (; i < order_.size(); ++i)
      if (Object* o = Get(order_[i]); o && o->order_ > mark) f(*o);
  }
  // Visits the live objects of `ids` (a list found earlier, say by
  // FindParts), then those made after `mark`, which the list cannot hold yet.
  template <class F>
  void EachListedSince(const std::vector<ObjectId>& ids, uint64_t mark, F&& f) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (Object* o = Get(ids[i])) f(*o);
    EachSince(mark, f);
  }
  // The first live object in scene order for which f is true, or null.
  template <class F>
  Object* FindIf(F&& f) const {
    for (size_t i = 0; i < order_.size(); ++i)
      if (Object* o = Get(order_[i]); o && f(*o)) return o;
    return nullptr;
  }
  // Visits the behaviours that have an Update, with their objects, in scene
  // order (those of one object in the order they came): the frame's Update
  // walk, which passes no sprite nor any script without one.
  template <class F>
  void EachUpdating(F&& f) const {
    for (size_t i = 0; i < updating_.size(); ++i)
      if (Behaviour* b = Get(updating_[i].id)) f(*b->owner_, *b);
  }
  // Visits, in scene order, the objects that may carry behaviours not yet
  // started: the frame's Start walk, which need not pass every script that
  // runs. Objects whose behaviours have all started leave the list here, so
  // f must not change the tree.
  template <class F>
  void EachWaiting(F&& f) {
    size_t keep = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
      Object* o = Get(waiting_[i].id);
      if (!o || std::all_of(o->behaviours_.begin(), o->behaviours_.end(), [](auto& b) { return b->started_; }))
        continue;
      waiting_[keep++] = waiting_[i];
      f(*o);
    }
    waiting_.resize(keep);
  }
  size_t Count() const { return live_; }
  // Changes to the tree so far (objects made, behaviours attached, parents
  // changed), for tests that tell a task beginning from play going on.
  uint64_t Changes() const { return changes_; }
  // Objects removed so far: while it stands still, every handle to a live
  // object stays live.
  uint64_t Removals() const { return removals_; }
  // Moves whenever a part comes or goes on any object of this world.
  uint64_t PartVersion() const { return versions_.parts; }
  // Moves whenever an object's local position, angles or scale are set or
  // its parent changes: while it stands still (and Removals() too), every
  // world transform is what it was.
  uint64_t TransformVersion() const { return versions_.transforms; }

  void SetActive(Object& o, bool on);
  void SetPersistent(Object& o, bool on);
  void SetParent(Object& child, Object* parent, bool keepWorld = true);

  // Behaviours -----------------------------------------------------------
  // Creates the behaviour; awake is called at once (in the failure boundary).
  Behaviour& Attach(Object& o, const KindInfo& kind, bool awake = true);
  Behaviour* Get(BehaviourId id) const {
    if (id.index >= bslots_.size()) return nullptr;
    const BSlot& s = bslots_[id.index];
    return s.gen == id.gen ? s.b : nullptr;
  }
  void Awake(Behaviour& b);
  void MarkStarted(Behaviour& b) { b.started_ = true; }

  // Destruction (marks now, removes in Sweep at the end of the frame) -------
  void Destroy(Object& o);
  void Destroy(Behaviour& b);
  void Sweep();
  // Removes every object not marked persistent, at once.
  void UnloadScene();
  void Clear();

  // Transforms ---------------------------------------------------------
  Mat4 LocalMatrix(const Object& o) const;
  Mat4 WorldMatrix(const Object& o) const;
  Vec3 WorldPosition(const Object& o) const;
  void SetWorldPosition(Object& o, Vec3 p);
  // Euler angles in the world: the parent chain's angles added up (a 2D world).
  Vec3 WorldEuler(const Object& o) const;
  void SetWorldEuler(Object& o, Vec3 e);
  Vec3 LossyScale(const Object& o) const;

  // Materials outlive scenes: sprites of any scene that name one share it.
  MaterialLibrary materials;

 private:
  struct Slot {
    std::unique_ptr<Object> obj;
    uint32_t gen = 1;
  };
  struct BSlot {
    Behaviour* b = nullptr;  // owned by its object; the slot is cleared when it is freed
    uint32_t gen = 1;
  };
  void MarkTree(Object& o);
  void Remove(Object& o);
  void Detach(Object& child);
  void NotifyDisable(Object& o);
  void RefreshActive(Object& o);
  void ReleaseSlot(Behaviour& b);

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<BSlot> bslots_;
  std::vector<uint32_t> bfree_;
  std::vector<ObjectId> order_;  // scene order; may hold stale ids until compacted
  // Behaviours whose kind updates, by their object's scene order; stale
  // entries go in Sweep.
  struct Updating {
    uint64_t order;
    BehaviourId id;
  };
  std::vector<Updating> updating_;
  // Objects given a behaviour since the Start walk last found them all started.
  struct Scripted {
    uint64_t order;
    ObjectId id;
  };
  std::vector<Scripted> waiting_;
  static void Enlist(std::vector<Scripted>& list, const Object& o);
  // Name -> the live objects of that name, in scene order. An object's name
  // is set once, at Create, so the index never goes out of date. An emptied
  // entry stays until the scene goes, so a name made and destroyed over and
  // over costs no allocation.
  struct NameHash {
    using is_transparent = void;  // looked up by string_view, no string made
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<ObjectId>, NameHash, std::equal_to<>> names_;
  WorldVersions versions_;
  uint64_t nextOrder_ = 1;
  size_t live_ = 0;
  uint64_t changes_ = 0;
  uint64_t removals_ = 0;
  bool pendingSweep_ = false;
};

}  // namespace host
