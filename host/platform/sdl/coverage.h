#pragma once
// Where a picture has pixels at all, and the largest rectangle where it is
// fully opaque.
#include <SDL2/SDL.h>

namespace host {

struct Coverage {
  SDL_Rect cover{0, 0, 0, 0};  // bounding box of pixels with any alpha
  SDL_Rect core{0, 0, 0, 0};   // largest rectangle of alpha 255 (inside cover)
  bool opaque = false;         // every pixel has alpha 255
};

// `s` must be SDL_PIXELFORMAT_ARGB8888.
Coverage Measure(const SDL_Surface* s);

// A 1:1 blended copy of `t` (whose pixels `c` measures) with its top left at
// (left, top): the transparent margin not copied, a wholly opaque picture
// without blending. The same pixels as one blended copy. Leaves t's blend
// mode set, always to the same mode for the same picture.
void CopySplit(SDL_Renderer* r, SDL_Texture* t, const Coverage& c, int left, int top);

}  // namespace host
