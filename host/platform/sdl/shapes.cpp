#include "host/platform/sdl/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace host {

namespace {

// Coverage per pixel from 4x4 samples of inside(x, y) on [-1, 1]^2, as
// white ARGB8888 pixels whose alpha is the coverage.
template <class Inside>
std::vector<Uint32> Cover(int n, Inside inside) {
  std::vector<Uint32> px(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float cover = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float u = (x + (sx + 0.5f) / 4) / n * 2 - 1, v = (y + (sy + 0.5f) / 4) / n * 2 - 1;
          cover += inside(u, v);
        }
      auto a = static_cast<Uint32>(std::lround(std::clamp(cover / 16, 0.0f, 1.0f) * 255));
      px[static_cast<size_t>(y) * n + x] = (a << 24) | 0xffffffu;
    }
  return px;
}

SDL_Texture* Make(SDL_Renderer* r, int n, const std::vector<Uint32>& px) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(px.data()), n, n, 32, n * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

float Disc(float u, float v) { return u * u + v * v <= 1 ? 1.0f : 0.0f; }

float Soft(float u, float v) {
  float d = std::sqrt(u * u + v * v);
  if (d >= 1) return 0;
  float k = 1 - d;
  return k * k * (3 - 2 * k);  // smooth falloff to the rim
}

// Five points, the top one up, the inner radius 0.45 of the outer.
float Star(float u, float v) {
  const float pi = 3.14159265f;
  float a = std::atan2(-v, u) - pi / 2;  // texture rows go down
  float d = std::sqrt(u * u + v * v);
  float sector = 2 * pi / 5;
  float t = std::fmod(std::fabs(a), sector);
  t = std::fabs(t - sector / 2) / (sector / 2);  // 0 between points, 1 at a point
  float inner = 0.45f, outer = 0.98f;
  // The edge between an inner and an outer corner, in polar form.
  float ax = inner * std::cos(sector / 2), ay = inner * std::sin(sector / 2);
  float bx = outer, by = 0;
  float ang = (1 - t) * sector / 2;  // angle from the point's axis
  float dx = std::cos(ang), dy = std::sin(ang);
  // Ray from the centre at `ang` meets segment a-b.
  float ex = bx - ax, ey = by - ay;
  float den = dx * ey - dy * ex;
  float rEdge = den == 0 ? outer : (ax * ey - ay * ex) / den;
  return d <= rEdge ? 1.0f : 0.0f;
}

struct Pixels {
  std::vector<Uint32> disc, soft, square, star;
};

const Pixels& ShapePixels() {
  static const Pixels p{Cover(Shapes::kSize, Disc), Cover(Shapes::kSize, Soft),
                        Cover(4, [](float, float) { return 1.0f; }), Cover(Shapes::kSize, Star)};
  return p;
}

}  // namespace

void Shapes::Prepare() { ShapePixels(); }

Shapes::Shapes(SDL_Renderer* r) : r_(r) {
  const Pixels& p = ShapePixels();
  disc = Make(r, kSize, p.disc);
  soft = Make(r, kSize, p.soft);
  square = Make(r, 4, p.square);
  star = Make(r, kSize, p.star);
}

Shapes::~Shapes() {
  for (SDL_Texture* t : {disc, soft, square, star})
    if (t) SDL_DestroyTexture(t);
  for (auto& kind : copies_)
    for (SDL_Texture* t : kind)
      if (t) SDL_DestroyTexture(t);
}

SDL_Texture* Shapes::Tinted(Kind k, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  const int variant = ((r & g & b) != 0xff ? 1 : 0) | (a != 0xff ? 2 : 0);
  SDL_Texture* t = k == kDisc ? disc : k == kSoft ? soft : k == kSquare ? square : star;
  if (variant > 0) {
    SDL_Texture*& copy = copies_[k][variant - 1];
    if (!copy) {
      const Pixels& p = ShapePixels();
      copy = k == kSquare ? Make(r_, 4, p.square)
                          : Make(r_, kSize, k == kDisc ? p.disc : k == kSoft ? p.soft : p.star);
      if (copy && t) {
        SDL_ScaleMode mode;
        if (SDL_GetTextureScaleMode(t, &mode) == 0) SDL_SetTextureScaleMode(copy, mode);
      }
    }
    if (copy) t = copy;
  }
  if (t) {
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, a);
  }
  return t;
}

}  // namespace host
