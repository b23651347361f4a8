#pragma once
// The one view rule for every runtime: a camera's design rectangle (`size` is
// half its height, `aspect` its width over height, 16:9 by default) is always
// wholly visible and as large as the screen allows. A wider screen shows more
// at the sides, a taller one more above and below.
#include "host/core/types.h"

namespace host {

// Half width and half height of the visible world, in units.
inline Vec2 ViewHalfExtents(float size, float designAspect, Vec2 screen) {
  if (!(size > 0)) size = 5;
  if (!(designAspect > 0)) designAspect = 16.0f / 9.0f;
  const float screenAspect = screen.x > 0 && screen.y > 0 ? screen.x / screen.y : designAspect;
  if (screenAspect >= designAspect) return {size * screenAspect, size};
  const float halfWidth = size * designAspect;
  return {halfWidth, halfWidth / screenAspect};
}

// The main camera's view of the world on a screen of `screen` pixels (origin
// bottom-left): where it looks (`centre`) and how much it shows (`half`).
struct ScreenView {
  Vec3 centre;
  Vec2 half;
  Vec2 screen;

  Vec3 ToWorld(Vec3 s) const {
    const float x = centre.x + (s.x / screen.x * 2 - 1) * half.x;
    const float y = centre.y + (s.y / screen.y * 2 - 1) * half.y;
    return {x, y, centre.z + s.z};
  }
  Vec3 ToScreen(Vec3 w) const {
    return {((w.x - centre.x) / half.x + 1) * 0.5f * screen.x, ((w.y - centre.y) / half.y + 1) * 0.5f * screen.y,
            w.z - centre.z};
  }
  bool Shows(Vec3 w) const {
    return std::fabs(w.x - centre.x) <= half.x + 1e-4f && std::fabs(w.y - centre.y) <= half.y + 1e-4f;
  }
};

}  // namespace host
