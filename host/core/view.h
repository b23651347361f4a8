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

}  // namespace host
