#include "host/media/material.h"

#include <cmath>

namespace host {

float WrapUnit(float v) {
  if (!std::isfinite(v)) return 0;
  float f = v - std::floor(v);
  // floor of a tiny negative value leaves 1 - epsilon rounded up to 1.
  return f >= 1 ? 0 : f;
}

WrapPieceList WrapPieces(Vec2 offset) {
  const float u = WrapUnit(offset.x), v = WrapUnit(offset.y);
  // Columns: picture u..1 fills the left of the sprite, 0..u the rest.
  struct Span {
    float s0, s1, d0, d1;
  };
  const Span cols[] = {{u, 1, 0, 1 - u}, {0, u, 1 - u, 1}};
  // Rows, measured from the top in both: the bottom of the sprite shows
  // picture row v from the bottom, that is 1 - v from the top.
  const Span rows[] = {{0, 1 - v, v, 1}, {1 - v, 1, 0, v}};
  WrapPieceList out;
  for (int ri = 0; ri < (v > 0 ? 2 : 1); ++ri)
    for (int ci = 0; ci < (u > 0 ? 2 : 1); ++ci) {
      const Span &r = rows[ri], &c = cols[ci];
      out.pieces[out.count++] = {c.s0, r.s0, c.s1, r.s1, c.d0, r.d0, c.d1, r.d1};
    }
  return out;
}

}  // namespace host
