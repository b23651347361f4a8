/*
 * Looks the dragged object up by name and takes its hint, snap place and stage method from the row
 * found. Start saves position and sorting order for a later return, the press brings the sprite
 * forward and moves the arrow to the drop place, and each drag step tests the drop area. An object
 * outside the table still follows the pointer and raises the events.
 */
#include "game/stages/structure/s3_Drag1.h"

#include <string>

#include "game/interaction/placement_drag.h"

namespace {
host::Register<s3_Drag1> reg("s3_Drag1");

struct Row {
  const char* object;
  const char* hint;
  const char* log;
  host::Vec3 snap;  // local position on the drop
  const char* method;
};

// Sand and water pour from the same place; the cement bag sits a little higher.
constexpr Row kRows[] = {
    {"cement", "Arrow1", " Cement debug", {-7.5f, 1.56f, 0}, "CementRotate"},
    {"sand", "Arrow2", " sand debug", {-7.18f, 1.4426f, 0}, "SandRotate"},
    {"water", "Arrow3", " water debug", {-7.18f, 1.4426f, 0}, "WaterRotate"},
};

// Null means the name has no row, and the three pointer handlers then skip their ingredient work.
const Row* RowOf(const std::string& name) {
  for (const Row& r : kRows)
    if (name == r.object) return &r;
  return nullptr;
}
}  // namespace

bool s3_Drag1::InDropArea(host::Vec3 p) { return p.x > -7.45f && p.x < -2.25f && p.y > -1.3f && p.y < 2.45f; }

void s3_Drag1::Start() {
  pos = host::GetPosition(object());
  sortOrder = host::GetSortingOrder(object());
}

void s3_Drag1::OnPointerDown() {
  game::PointerDownOffset(*this);
  if (const Row* r = RowOf(host::NameOf(object()))) {
    host::PauseTweens(object());
    host::SetSortingOrder(object(), 100);
    host::PlaySound("click");
    host::SetSpriteColor(r->hint, 1, 1, 1, 0);
    downArrow(-5.6f, 1.56f);
  }
  ActionDownEvent.Raise();
}

void s3_Drag1::OnPointerDrag() {
  game::FollowPointer(*this);
  const Row* r = RowOf(host::NameOf(object()));
  if (r && InDropArea(host::GetPosition(object()))) {
    host::Log(r->log);
    // The snap is in the parent's space, whereas the area was tested in world space, so moving the
    // parent shifts one against the other.
    host::SetLocalPosition(object(), r->snap);
    game::CallStageMethod("scene3", r->method);
    host::SetSortingOrder(object(), sortOrder);
    host::DestroyComponent(object(), "s3_Drag1");
    host::SetSpriteColor("Arrow", 1, 1, 1, 0);
    host::SetSpriteColor(r->hint, 1, 1, 1, 0);
  }
  ActionMoveEvent.Raise();
}

void s3_Drag1::OnPointerUp() {
  host::ShowCursor();
  if (const Row* r = RowOf(host::NameOf(object()))) {
    host::ResumeTweens(object());
    host::SetSortingOrder(object(), sortOrder);
    host::SetPosition(object(), pos);
    host::SetSpriteColor(r->hint, 1, 1, 1, 1);
    host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  }
  ActionUpEvent.Raise();
}
