#pragma once
// The tween service: owned by the host, updated once per frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "host/tween/tween.h"

namespace host {

class World;

// Curve value for normalised time v in 0..1 (Punch: the punch shape).
float Evaluate(Ease e, float v);

class TweenService {
 public:
  explicit TweenService(World& world);
  ~TweenService();

  // `caller` is the behaviour whose method `opts.then` names (may be invalid).
  void Start(TweenKind kind, ObjectId target, Axes axes, TweenOpts opts, BehaviourId caller);
  void Pause(ObjectId target);
  void Resume(ObjectId target);
  void Stop(ObjectId target);  // no completion calls
  // Advances every tween by dt; completion methods are called in the failure boundary.
  void Update(float dt);
  // Drops the tweens of objects that no longer exist (after a scene unload).
  void DropDead();
  void Clear();
  size_t Count() const;  // pending and running tweens

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
