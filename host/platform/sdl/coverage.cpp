#include "host/platform/sdl/coverage.h"

#include <algorithm>
#include <vector>

namespace host {

Coverage Measure(const SDL_Surface* s) {
  Coverage c;
  const int w = s->w, h = s->h;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  long opaqueCount = 0;
  // Largest rectangle of opaque pixels: per row, the heights of opaque
  // columns ending there, then the largest rectangle under that histogram.
  // Kept from call to call: a copy measured mid-scene allocates nothing.
  thread_local std::vector<int> height, stack;
  height.assign(static_cast<size_t>(w) + 1, 0);
  stack.clear();
  stack.reserve(static_cast<size_t>(w) + 1);
  long best = 0;
  auto rowAt = [&](int y) { return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch); };
  for (int y = 0; y < h; ++y) {
    const Uint32* row = rowAt(y);
    const Uint32* below = y + 1 < h ? rowAt(y + 1) : row;
    Uint32 any = 0;
    bool grows = y + 1 < h;  // every opaque pixel here has an opaque one below
    for (int x = 0; x < w; ++x) {
      const Uint32 a = row[x] >> 24;
      const bool opaque = a == 0xff;
      any |= a;
      opaqueCount += opaque;
      height[static_cast<size_t>(x)] = opaque ? height[static_cast<size_t>(x)] + 1 : 0;
      grows &= !opaque || (below[x] >> 24) == 0xff;
    }
    if (any) {
      int first = 0, last = w - 1;
      while (!(row[first] >> 24)) ++first;
      while (!(row[last] >> 24)) --last;
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      y0 = std::min(y0, y);
      y1 = y;
    }
    // Each rectangle ending on this row grows into the next one, larger: none
    // of them can be the largest.
    if (grows) continue;
    stack.clear();
    for (int x = 0; x <= w; ++x) {  // height[w] stays 0 and empties the stack
      while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= height[static_cast<size_t>(x)]) {
        int hh = height[static_cast<size_t>(stack.back())];
        stack.pop_back();
        int left = stack.empty() ? 0 : stack.back() + 1;
        long area = static_cast<long>(hh) * (x - left);
        if (area > best) {
          best = area;
          c.core = {left, y - hh + 1, x - left, hh};
        }
      }
      stack.push_back(x);
    }
  }
  if (x1 >= 0) c.cover = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  c.opaque = opaqueCount == static_cast<long>(w) * h;
  return c;
}

void CopySplit(SDL_Renderer* r, SDL_Texture* t, const Coverage& c, int left, int top) {
  // One mode a picture, the same every frame: the software renderer rebuilds
  // (and allocates) a texture's blit whenever its blend mode changes, which
  // an unblended core between blended rims did on every copy.
  const SDL_Rect& o = c.cover;
  if (o.w <= 0 || o.h <= 0) return;
  SDL_SetTextureBlendMode(t, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Rect dst{left + o.x, top + o.y, o.w, o.h};
  SDL_RenderCopy(r, t, &o, &dst);
}

}  // namespace host
