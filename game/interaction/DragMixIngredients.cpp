#include "game/interaction/DragMixIngredients.h"

#include <vector>

static host::Register<DragMixIngredients> reg("DragMixIngredients",
                                              [](auto& k) { k.Field("myobj", &DragMixIngredients::myobj); });

void DragMixIngredients::Start() { pos = host::GetLocalPosition(object()); }

bool DragMixIngredients::doBasicCollison() {
  host::Vec3 p = host::GetPosition(object());
  if (!(p.x > 1.16f && p.x < 2.31f && p.y > 0.67f && p.y < 2.55f)) return false;
  host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  SetEnabled(false);
  host::EnableCollider(object(), false);
  // The host has no way to take a collider off an object; switched off, it
  // takes no pointer input, which is all that is wanted of it here.
  host::DestroyComponent(object(), kind().name);
  changeOrder(-50);
  return true;
}

namespace {
void CollectActive(host::ObjectId o, std::vector<host::ObjectId>& out) {
  out.push_back(o);
  for (host::ObjectId c : host::ChildrenOf(o))
    if (host::IsActiveSelf(c)) CollectActive(c, out);
}
}  // namespace

void DragMixIngredients::changeOrder(int i) {
  std::vector<host::ObjectId> all;
  CollectActive(objectId(), all);
  // Plain and tiled sprites alike; text, particles and bare objects keep theirs.
  for (host::ObjectId o : all)
    if (host::HasSprite(o)) host::OffsetSortingOrder(o, i);
}
