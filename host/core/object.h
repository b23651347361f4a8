#pragma once
// A named scene object: transform, optional parts, behaviours.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/behaviour.h"
#include "host/core/mesh.h"
#include "host/core/part.h"
#include "host/core/parts.h"
#include "host/core/types.h"

namespace host {

// What has changed in one world, counted, so that a list kept from frame to
// frame is checked by comparing a number rather than a copy of what it read.
struct WorldVersions {
  uint64_t parts = 0;       // parts that came or went on any of its objects
  uint64_t transforms = 0;  // local transforms set, or parents changed
};

// 64-byte aligned, so that its first cache line holds what a frame reads of
// most objects: the transform, its world's counters, the handles and the
// activity flags. The parts a frame reads of many objects (the sprite, the
// collider inline) and the behaviours follow; the name (which a lookup by
// name compares) begins a later line, and the other parts and the lists follow.
class alignas(64) Object {
 public:
  // Made by World::Create only: its parts count their changes on `versions`.
  explicit Object(WorldVersions* versions)
      : versions_(versions), sprite(&versions->parts), collider(&versions->parts), text(&versions->parts), button(&versions->parts),
        audio(&versions->parts), particles(&versions->parts), animator(&versions->parts),
        progress(&versions->parts), camera(&versions->parts), mesh(&versions->parts),
        meshCollider(&versions->parts) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Local transform, relative to the parent (or the world for a root). Each
  // set moves the world's transform version (World::TransformVersion).
  const Vec3& localPosition() const { return localPosition_; }
  const Vec3& localEuler() const { return localEuler_; }  // degrees
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++versions_->transforms;
  }
  void SetLocalEuler(Vec3 e) {
    localEuler_ = e;
    ++versions_->transforms;
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++versions_->transforms;
  }

 private:
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  ObjectId id_{};
  ObjectId parent_{};
  bool active_ = true;
  bool inHierarchy_ = true;  // this and every ancestor active: kept by World on each change
  bool persistent_ = false;
  bool destroying_ = false;
  WorldVersions* versions_;  // its world's, which outlives it

 public:
  Part<Sprite> sprite;
  alignas(64) InlinePart<BoxCollider> collider;

 private:
  friend class World;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  uint64_t order_ = 0;

 public:
  alignas(64) std::string name;  // set once by World::Create: the world indexes objects by it
  Part<Text> text;
  Part<Button> button;
  Part<AudioSource> audio;
  Part<ParticleSystem> particles;
  Part<Animator> animator;
  Part<ProgressBar> progress;
  Part<Camera> camera;
  Part<Mesh> mesh;
  Part<MeshCollider> meshCollider;

  ObjectId id() const { return id_; }
  const ObjectId& parent() const { return parent_; }
  const std::vector<ObjectId>& children() const { return children_; }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return inHierarchy_; }  // this and every ancestor active
  bool persistent() const { return persistent_; }
  bool destroying() const { return destroying_; }
  uint64_t sceneOrder() const { return order_; }

  // First live behaviour whose kind publishes `method` (the one-int kind when
  // `intArg`): where buttons and stage calls by name land.
  Behaviour* FindPublisher(std::string_view method, bool intArg = false) const {
    for (auto& b : behaviours_)
      if (!b->destroying() && (intArg ? b->kind().intMethods.count(method) : b->kind().methods.count(method)))
        return b.get();
    return nullptr;
  }
  // First live behaviour of that kind (one marked for destruction does not count).
  Behaviour* FindBehaviour(std::string_view kind) const;
  template <class T>
  T* Find() const {
    for (auto& b : behaviours_)
      if (!b->destroying())
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

 private:
  std::vector<ObjectId> children_;

 public:
  std::string tag = "Untagged";
};

}  // namespace host
