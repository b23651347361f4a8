/*
 * Moves a dragged object with the pointer: the press stores the gap between object and pointer,
 * each drag step adds it back, and the release shows the cursor. Each handler raises its event
 * last, so subscribers find the step's work done. Tool drags also record position and sorting
 * order at start, which putting the tool back restores.
 */
#include "game/interaction/drag_skeleton.h"

#include "game/effects/DownArrowEffect.h"

namespace game {

host::Vec3 PointerWorldPoint(const DragCore& d) {
  host::Vec3 p = host::PointerPosition();
  return host::ScreenToWorld({p.x, p.y, d.screenPoint.z});
}

void PointerDownOffset(host::Behaviour& self, DragCore& d) {
  d.offset = host::GetPosition(self.object()) - PointerWorldPoint(d);
}

void FollowPointer(host::Behaviour& self, DragCore& d) {
  // Pressed at x 1.5 with the object at 2, the offset is 0.5; moving the pointer to 3 puts the
  // object at 3.5.
  host::Vec3 p = PointerWorldPoint(d) + d.offset;
  host::SetPosition(self.object(), {p.x, p.y, 0});
}

void StartRecord(host::Behaviour& self, ToolDragCore& d) {
  d.pos = host::GetPosition(self.object());
  d.sortOrder = host::GetSortingOrder(self.object());
}

void PickUp(host::Behaviour& self, int heldOrder) {
  host::PauseTweens(self.object());
  host::SetSortingOrder(self.object(), heldOrder);
  host::PlaySound("click");
}

// Relies on StartRecord having run; otherwise the object goes to the origin at order 0.
void PutBack(host::Behaviour& self, const ToolDragCore& d) {
  host::ResumeTweens(self.object());
  host::SetSortingOrder(self.object(), d.sortOrder);
  host::SetPosition(self.object(), d.pos);
}

void downArrow(float x, float y) {
  host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  // Removing an effect leaves its tween running, so stop it first.
  host::StopTweens("Arrow");
  host::DestroyComponent("Arrow", "DownArrowEffect");
  host::DestroyComponent("Arrow", "LeftArrowEffect");
  host::SetPosition("Arrow", {x, y, 0});
  host::AttachComponent<DownArrowEffect>("Arrow");
  // Shown only once moved, so the jump goes unseen.
  host::SetSpriteColor("Arrow", 1, 1, 1, 1);
}

void SkeletonPointerDown(host::Behaviour& self, DragCore& d) {
  PointerDownOffset(self, d);
  d.ActionDownEvent.Raise();
}

void SkeletonPointerDrag(host::Behaviour& self, DragCore& d) {
  FollowPointer(self, d);
  d.ActionMoveEvent.Raise();
}

void SkeletonPointerUp(host::Behaviour&, DragCore& d) {
  host::ShowCursor();
  d.ActionUpEvent.Raise();
}

void ToolDrag::Start() {
  value1 = 0.1f;
  StartRecord(*this);
}

}  // namespace game
