/*
 * Carries the trowel while it is held: a press stops its tweens and moves the hint to the open
 * course, and a release parks it and restores the hint.
 */
#include "game/stages/structure/s4_Drag1.h"

#include <string>

#include "game/shell/GameManager.h"

namespace {
host::Register<s4_Drag1> reg("s4_Drag1");
}

void s4_Drag1::OnPointerDown() {
  game::PointerDownOffset(*this);
  if (host::NameOf(object()) == "moving") {
    host::PauseTweens(object());
    host::PlaySound("click");
    host::SetSpriteColor("Arrow1", 1, 1, 1, 0);
    // scene4 raises count in addDragKandi before attaching this drag, so count 3 means Layer3,
    // with the arrow half a unit above it.
    const host::Vec3 course = host::GetPosition("Layer" + std::to_string(GameManager::Instance()->count));
    downArrow(course.x, course.y + 0.5f);
  }
  ActionDownEvent.Raise();
}

void s4_Drag1::OnPointerDrag() { game::SkeletonPointerDrag(*this, *this); }

void s4_Drag1::OnPointerUp() {
  host::ShowCursor();
  if (host::NameOf(object()) == "moving") {
    host::ResumeTweens(object());
    // Beside the bucket, not at the trowel's home place (camera + (4.2, 1)).
    const host::Vec3 c = host::GetLocalPosition("LumoCamera");
    host::SetPosition(object(), {c.x + 3.58f, c.y - 1, 0});
    host::SetSpriteColor("Arrow", 1, 1, 1, 0);
    host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  }
  ActionUpEvent.Raise();
}
