#pragma once
// Blending straight into the software renderer's target surface, for the many
// small tinted or fading copies a burst of particles draws: SDL's own blend
// for a tinted or faded copy works one pixel at a time through its general
// blitter, several times slower, and also over the transparent ones.
#include <SDL2/SDL.h>

namespace host {

// Blends a w x h block of ARGB8888 pixels (`pitch` pixels a row) onto `dst`
// (ARGB8888, or RGB888 as a window's surface is) with its top left at (x, y), clipped to dst's clip rectangle,
// tinted by (r, g, b) and faded by `a`: the very pixels SDL's blend mode
// BLEND gives for a tinted or faded copy (both alike: colour first, then
// alpha, then the blend, each rounded down as SDL's general blitter does).
// The same rounding SDL gives a picture it scales as it blends, tinted or
// not. Not for a 1:1 copy that is neither tinted nor faded: SDL blends
// those with other rounding.
void BlendTinted(const Uint32* src, int pitch, int w, int h, SDL_Surface* dst, int x, int y, Uint8 r, Uint8 g,
                 Uint8 b, Uint8 a);

}  // namespace host
