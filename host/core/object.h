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
  uint64_t parts = 0;  // parts that came or went on any of its objects
};

// 64-byte aligned, so that its first cache line holds what a frame reads of
// most objects: the transform, the handles, the activity flags and the
// sprite (most objects are pictures). The second holds what the trigger step
// reads of every box and pair: the collider (inline) and the behaviours. The
// name (which a lookup by name compares) begins the third; the other parts
// and the lists follow.
class alignas(64) Object {
 public:
  // Made by World::Create only: its parts count their changes on `versions`.
  explicit Object(WorldVersions* versions)
      : sprite(&versions->parts), collider(&versions->parts), text(&versions->parts), button(&versions->parts),
        audio(&versions->parts), particles(&versions->parts), animator(&versions->parts),
        progress(&versions->parts), camera(&versions->parts), mesh(&versions->parts),
        meshCollider(&versions->parts) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Local transform, relative to the parent (or the world for a root).
  Vec3 localPosition{};
  Vec3 localEuler{};  // degrees
  Vec3 localScale{1, 1, 1};

 private:
  ObjectId id_{};
  ObjectId parent_{};
  bool active_ = true;
  bool inHierarchy_ = true;  // this and every ancestor active: kept by World on each change
  bool persistent_ = false;
  bool destroying_ = false;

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
