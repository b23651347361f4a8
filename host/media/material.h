#pragma once
// Materials: what sprites that name the same material share. A material here
// carries only the main texture's offset, which the renderer wraps into one
// texture width and height, so a scrolling backdrop never runs out of picture.
// Materials belong to the run, not to a scene: the first scene that declares
// one makes it, and later scenes that declare the same name share it as it is.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/types.h"

namespace host {

struct Material {
  std::string name;
  Vec2 offset{};  // in texture widths and heights; any value, wrapped when drawn
};

class MaterialLibrary {
 public:
  std::shared_ptr<Material> Find(std::string_view name) const;
  // Adds a material unless one of its name is there already.
  void Add(std::shared_ptr<Material> m);
  size_t size() const { return byName_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName_;
};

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
