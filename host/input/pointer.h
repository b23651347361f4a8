#pragma once
// The pointer (mouse or first finger) and the back key. Events are queued by the
// runtime and delivered in the input phase of the frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/types.h"
#include "host/core/view.h"

namespace host {

class Object;
class World;

class Pointer {
 public:
  Pointer() { pointable_.reserve(256); }  // a busy stage's, so the first press allocates nothing
  void Press(Vec2 screen);
  void MoveTo(Vec2 screen);
  void Release();
  void Back();

  Vec2 position() const { return pos_; }
  bool held() const { return held_; }
  bool BackReleased() const { return backReleased_; }
  // What the pointer did so far, for a layer that watches
  // every touch without being hit.
  struct Activity {
    uint64_t presses = 0, releases = 0;
    Vec2 pressAt{}, releaseAt{};
    ObjectId pressOn{};  // what the latest press landed on (a collider or button), if anything
  };
  const Activity& activity() const { return activity_; }
  ObjectId captured() const { return captured_; }

  // The input phase: down, moves and up in the order they came, then one drag
  // step for a pointer held since an earlier frame. `view` is asked at each
  // press, so a press sees a camera an earlier callback moved.
  void Process(World& w, const std::function<ScreenView()>& view);
  void Reset();

  // The object whose collider (or button) lies under a screen point: nearest
  // the camera, then highest sorting order.
  Object* HitTest(World& w, const ScreenView& view, Vec2 screen);

 private:
  struct Ev {
    enum Kind { Down, Move, Up } kind;
    Vec2 pos;
  };
  std::vector<Ev> queue_;
  std::vector<Ev> taken_;  // the queue being delivered; swapped, so neither gives up its buffer
  Vec2 pos_{};
  bool held_ = false;
  bool backPending_ = false;
  bool backReleased_ = false;
  ObjectId captured_{};
  Activity activity_;
  // The objects that may be hit, in scene order, and when they were found:
  // at which World::PartVersion and World::LastOrder. A pointer serves one
  // world (its host's).
  std::vector<ObjectId> pointable_;
  uint64_t pointableParts_ = ~uint64_t{0}, pointableMark_ = 0;
  template <class F>
  void EachPointable(const World& w, F&& f);
};

}  // namespace host
