#pragma once
// A material's texture offset drawn wrapped: the pieces of a sprite that
// together show the picture shifted by the offset, so a scrolling backdrop
// never runs out of picture.
#include <array>
#include <cstddef>

#include "host/core/types.h"

namespace host {

// One piece of a sprite drawn with a wrapped texture offset. Fractions of the
// picture (`src`, SDL's way up: y from the top) and of the sprite's rectangle
// (`dst`, y from the top too). Their union covers the whole sprite exactly once.
struct WrapPiece {
  float srcX0, srcY0, srcX1, srcY1;
  float dstX0, dstY0, dstX1, dstY1;
};

// The offset taken into [0, 1) on each axis.
float WrapUnit(float v);
// Up to four pieces, held in place: drawn each frame, they allocate nothing.
struct WrapPieceList {
  std::array<WrapPiece, 4> pieces{};
  size_t count = 0;
  size_t size() const { return count; }
  const WrapPiece* begin() const { return pieces.data(); }
  const WrapPiece* end() const { return pieces.data() + count; }
  const WrapPiece& operator[](size_t i) const { return pieces[i]; }
};
// An offset of (u, v) shows picture column u at the sprite's left edge and
// picture row v (counted from the bottom) at its bottom edge.
WrapPieceList WrapPieces(Vec2 offset);

}  // namespace host
