/*
 * Lets the pointer turn an object about its centre on the screen: a press stores the angle between
 * pointer and object, and each drag subtracts it, so the object does not jump when grabbed.
 */
#include "game/effects/RotateAxix.h"

#include <cmath>

static host::Register<RotateAxix> reg("RotateAxix", [](auto& k) { k.Field("baseAngle", &RotateAxix::baseAngle); });

namespace {
constexpr float kRadToDeg = 57.29578f;
}

float RotateAxix::PointerAngle() {
  const host::Vec3 centre = host::WorldToScreen(host::GetPosition(object()));
  const host::Vec3 v = host::PointerPosition() - centre;
  return std::atan2(v.y, v.x) * kRadToDeg;
}

void RotateAxix::OnPointerDown() {
  host::Log("123");
  // The world right axis of a 2D object: its world angle about z.
  const float z = host::GetRotation(object()).z / kRadToDeg;
  // Wraps the angle into -180 to 180: 270 becomes -90.
  const float right = std::atan2(std::sin(z), std::cos(z)) * kRadToDeg;
  // Pressed at 50 with the object at 30, this is 20; dragging to 70 then sets 50.
  baseAngle = PointerAngle() - right;
}

void RotateAxix::OnPointerDrag() { host::SetRotation(object(), {0, 0, PointerAngle() - baseAngle}); }
