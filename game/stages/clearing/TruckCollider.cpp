#include "game/stages/clearing/TruckCollider.h"

#include <string>

#include "game/shell/GameManager.h"

namespace {
host::Register<TruckCollider> reg("TruckCollider");
}

void TruckCollider::OnTriggerEnter(host::Object& other) {
  if (host::NameOf(object()) != "TruckCollider" || host::TagOf(other) != "debris") return;
  host::Log(" Truck And Debris  Collision ");
  // Untagged and without its collider, a piece is never caught twice.
  host::SetTag(other, "Untagged");
  host::EnableCollider(other, false);
  host::SetParent(other, "box");
  // Every piece lands on the same spot, worked out from the bucket's own place on its arm.
  const host::Vec3 bucket = host::GetLocalPosition("box");
  host::SetLocalPosition(other, {bucket.x - 0.72f, bucket.y + 1.42f, 0});
  host::SetLocalScale(other, {0.3f, 0.4f, 1});
  GameManager* gm = GameManager::Instance();
  gm->DebrisNumber += 1;
  host::Log(" Debris Count = " + std::to_string(gm->DebrisNumber));
}
