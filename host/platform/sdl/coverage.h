#pragma once
// Where a picture has pixels at all, and the largest rectangle where it is
// fully opaque. The software renderer copies that core without blending and
// blends only the rim, which is most of the saving on outlined art.
#include <SDL2/SDL.h>

namespace host {

struct Coverage {
  SDL_Rect cover{0, 0, 0, 0};  // bounding box of pixels with any alpha
  SDL_Rect core{0, 0, 0, 0};   // largest rectangle of alpha 255 (inside cover)
  bool opaque = false;         // every pixel has alpha 255
};

// `s` must be SDL_PIXELFORMAT_ARGB8888.
Coverage Measure(const SDL_Surface* s);

}  // namespace host
