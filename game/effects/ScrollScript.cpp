/*
 * Each frame turns speed times direction into a world step and adds it to the object's position.
 */
#include "game/effects/ScrollScript.h"

#include <cmath>

static host::Register<ScrollScript> reg("ScrollScript", [](auto& k) {
  k.Field("speed", &ScrollScript::speed).Field("direction", &ScrollScript::direction);
});

void ScrollScript::Update() {
  const float dt = host::DeltaTime();
  const float lx = speed.x * direction.x * dt, ly = speed.y * direction.y * dt;
  // Its own axes: turned by the object's angle in the world.
  const float a = host::GetRotation(object()).z * 0.017453292f;
  const float c = std::cos(a), s = std::sin(a);
  // At 90 degrees the default step of -3 * dt along x becomes -3 * dt along y; z is kept.
  host::SetPosition(object(), host::GetPosition(object()) + host::Vec3{lx * c - ly * s, lx * s + ly * c, 0});
}
