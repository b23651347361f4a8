#pragma once
// What every drag component starts with, written once. A drag class derives
// from host::Behaviour and from DragCore (or ToolDragCore), so its first
// fields are screenPoint, offset and the three events, then pos and sortOrder
// for the tool drags, then its own. Its handlers call the steps below and
// insert their own work between them, as each drag needs:
//
//   void OnPointerDown() override {
//     game::PointerDownOffset(*this);
//     game::PickUp(*this, 200);   // tool drags only
//     ActionDownEvent.Raise();
//   }
#include "game/interaction/event.h"
#include "host/api.h"

namespace game {

struct DragCore {
  // Only its depth is used, and nothing writes it: the pointer is read at depth 0.
  host::Vec3 screenPoint{};
  host::Vec3 offset{};
  Event ActionDownEvent;
  Event ActionMoveEvent;
  Event ActionUpEvent;
};

// The start record of the tool drags.
struct ToolDragCore : DragCore {
  host::Vec3 pos{};
  int sortOrder = 0;
};

// The camera's world point under the pointer, at the depth of screenPoint.
host::Vec3 PointerWorldPoint(const DragCore& d);

// Pointer down, step 1: offset from the pointer to the object.
void PointerDownOffset(host::Behaviour& self, DragCore& d);
// Pointer drag, steps 1 and 2: the object goes under the pointer, keeping the
// grab offset, on the z = 0 plane.
void FollowPointer(host::Behaviour& self, DragCore& d);
// At start: pos = world position, sortOrder = the sprite's sorting order.
void StartRecord(host::Behaviour& self, ToolDragCore& d);
// Held: the object's tweens stand still, it is drawn at heldOrder, "click" plays.
void PickUp(host::Behaviour& self, int heldOrder);
// Let go: tweens resume, sorting order and position come back at once.
void PutBack(host::Behaviour& self, const ToolDragCore& d);
// Moves the shared hint arrow "Arrow" to (x, y) with a fresh down bob.
void downArrow(float x, float y);

// The bare skeleton handlers, for drags that add nothing to a step.
void SkeletonPointerDown(host::Behaviour& self, DragCore& d);
void SkeletonPointerDrag(host::Behaviour& self, DragCore& d);
void SkeletonPointerUp(host::Behaviour& self, DragCore& d);

// The plastering and painting tools (trowel, float, brush): the start record
// at start, the hint arrow on their wall or bucket; each adds its handlers.
class ToolDrag : public host::Behaviour, public ToolDragCore {
 public:
  float value1 = 0;

  void Start() override;
  void downArrow(float x, float y) { game::downArrow(x, y); }
};

// Shorthands for a drag class that is both the behaviour and the core.
template <class D>
void PointerDownOffset(D& self) {
  PointerDownOffset(static_cast<host::Behaviour&>(self), static_cast<DragCore&>(self));
}
template <class D>
void FollowPointer(D& self) {
  FollowPointer(static_cast<host::Behaviour&>(self), static_cast<DragCore&>(self));
}
template <class D>
void StartRecord(D& self) {
  StartRecord(static_cast<host::Behaviour&>(self), static_cast<ToolDragCore&>(self));
}
template <class D>
void PutBack(D& self) {
  PutBack(static_cast<host::Behaviour&>(self), static_cast<const ToolDragCore&>(self));
}

}  // namespace game
