/*
 * Lets the pointer carry the trowel and points the hint arrow at its next goal. It only reads
 * aarroo and LayerNum from GameManager; on release the trowel goes to a place worked out from the
 * camera.
 */
#include "game/stages/finishing/s8_Drag1.h"

#include <string>

#include "game/shell/GameManager.h"

static host::Register<s8_Drag1> reg("s8_Drag1");

void s8_Drag1::OnPointerDown() {
  game::PointerDownOffset(*this);
  if (host::NameOf(object()) == "kaandi") {
    game::PickUp(*this, 125);
    host::SetSpriteColor("Arrow1", 1, 1, 1, 0);
    GameManager* gm = GameManager::Instance();
    // With aarroo set and LayerNum at 3, the arrow goes to Layer3.
    const host::Vec3 p = gm->aarroo ? host::GetPosition("Layer" + std::to_string(gm->LayerNum))
                                    : host::GetPosition("balti");
    downArrow(p.x, p.y + 0.5f);
  }
  ActionDownEvent.Raise();
}

void s8_Drag1::OnPointerDrag() { game::SkeletonPointerDrag(*this, *this); }

void s8_Drag1::OnPointerUp() {
  host::ShowCursor();
  if (host::NameOf(object()) == "kaandi") {
    host::ResumeTweens(object());
    host::SetSortingOrder(object(), sortOrder);
    // Not back to where it was picked up: to its place beside the bucket in
    // the view as it is now.
    const host::Vec3 c = host::GetLocalPosition("LumoCamera");
    // With the camera at (-4.8, 0) this gives (-1.22, -1).
    host::SetPosition(object(), {c.x + 3.58f, c.y - 1, 0});
    host::SetSpriteColor("Arrow", 1, 1, 1, 0);
    host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  }
  ActionUpEvent.Raise();
}
