#include "host/platform/sdl/renderer.h"
#include "host/platform/sdl/turned_cache.h"

#include "host/core/view.h"


#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "host/core/boundary.h"
#include "host/host.h"
#include "host/media/material.h"
#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/shapes.h"
#include "host/platform/sdl/text_cache.h"

namespace host {

const char* DefaultFontFile() { return "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"; }

namespace {

constexpr float kRadToDeg = 57.29577951f;

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

void Tint(SDL_Texture* t, Color c, float alpha) {
  SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(t, Byte(alpha));
}

enum Part { kSprite, kText, kBar, kParticles };

constexpr float kOffButtonShade = 0.6f;

// Whether a w x h draw centred on (cx, cy) and turned by `angle` degrees lies
// wholly outside a vw x vh view: its turned bounds, with a margin for the
// pixels SDL rounds out to. A mirrored backdrop beside the view is skipped,
// not turned (a flip is a turn to SDL) only to be clipped away.
bool OffView(float cx, float cy, float w, float h, float angle, int vw, int vh) {
  const float rad = angle / kRadToDeg, c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  const float hw = 0.5f * (w * c + h * s) + 4, hh = 0.5f * (w * s + h * c) + 4;
  return cx + hw < 0 || cy + hh < 0 || cx - hw > vw || cy - hh > vh;
}

// A sprite drawn now, rather than one the scene may show later.
bool Showing(const Object& o) { return o.sprite->color.a > 0 && o.activeInHierarchy(); }

}  // namespace

Renderer::Renderer(SDL_Renderer* r, RenderSettings s, std::shared_ptr<PictureLoader> pictures)
    : r_(r), settings_(std::move(s)), loader_(std::move(pictures)) {
  if (settings_.fontFile.empty()) settings_.fontFile = DefaultFontFile();
  if (!loader_) loader_ = std::make_shared<PictureLoader>(settings_.artDir);
  shapes_ = std::make_unique<Shapes>(r_);
  text_ = std::make_unique<TextCache>(r_, settings_.fontFile);
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE)) turned_ = std::make_unique<TurnedCache>(r_);
  items_.reserve(512);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// SDL keeps the commands a frame queued for the frames after it, but makes
// (allocates) each one the first time a frame queues more than any frame
// before, as a burst of particles does mid-scene. Queued and drawn once here
// (after the first frame is on the screen), invisible (before the frame's
// clear), they are kept.
void Renderer::FillCommandPool() {
  constexpr int kCommands = 2048;
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(r_, &r, &g, &b, &a);
  for (int i = 0; i < kCommands; ++i) {  // a colour and a point each, never merged into one
    SDL_SetRenderDrawColor(r_, 0, 0, 0, static_cast<Uint8>(i & 1));
    SDL_RenderDrawPointF(r_, 0, 0);
  }
  SDL_RenderFlush(r_);
  SDL_SetRenderDrawColor(r_, r, g, b, a);
}

Renderer::~Renderer() {
  turned_.reset();
  for (auto& [name, p] : pictures_) FreePicture(p);
}

size_t Renderer::ResidentPictures() const {
  size_t n = 0;
  for (const auto& [name, p] : pictures_) n += p.loaded;
  return n;
}

size_t Renderer::ResidentBytes() const {
  size_t n = 0;
  auto texBytes = [](SDL_Texture* t) {
    int w = 0, h = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  };
  for (const auto& [name, p] : pictures_) {
    n += texBytes(p.tex) + texBytes(p.fitted);
    if (p.pixels) n += static_cast<size_t>(p.pixels->pitch) * static_cast<size_t>(p.pixels->h);
  }
  return n;
}

void Renderer::FreePicture(Picture& p) {
  if (p.fitted) SDL_DestroyTexture(p.fitted);
  if (p.tex) SDL_DestroyTexture(p.tex);
  if (p.pixels) SDL_FreeSurface(p.pixels);
  p = Picture{};
}

// Pictures are decoded when first drawn and kept while the scene may show
// them; one that no object of the new scene names goes, so a scene's art is
// resident only while it plays. A missing picture's empty entry stays, so it
// is reported once.
void Renderer::Evict(const World& w) {
  std::unordered_set<std::string_view> used, shown;
  w.Each([&](const Object& o) {
    if (o.sprite) {
      used.insert(o.sprite->picture);
      for (const std::string& c : o.sprite->collection) used.insert(c);
      if (Showing(o)) shown.insert(o.sprite->picture);
    }
    if (o.particles) used.insert(o.particles->picture);
  });
  if (turned_) turned_->Clear();
  // Of what a preload decoded, a large picture the scene does not show now
  // (the houses in the colours not chosen) goes too.
  loader_->KeepOnly([&](const std::string& name, size_t bytes) {
    return shown.count(name) != 0 || (used.count(name) != 0 && bytes <= kAheadBytes);
  });
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (!it->second.loaded || used.count(it->first)) {
      ++it;
      continue;
    }
    FreePicture(it->second);
    it = pictures_.erase(it);
  }
}

// Pictures ------------------------------------------------------------------------

void Renderer::Prefetch(const World& w) {
  std::vector<std::string> shown, later;
  auto add = [&](std::vector<std::string>& to, const std::string& n) {
    if (!n.empty() && !pictures_.count(n)) to.push_back(n);
  };
  w.Each([&](const Object& o) {
    if (o.sprite) {
      add(Showing(o) ? shown : later, o.sprite->picture);
      for (const std::string& c : o.sprite->collection) add(later, c);
    }
    if (o.particles) add(later, o.particles->picture);
  });
  loader_->Queue(shown);
  hidden_ = std::move(later);
}

Renderer::Picture* Renderer::GetPicture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second.loaded ? &it->second : nullptr;
  Picture& p = pictures_[name];  // a missing picture stays empty: one diagnostic
  std::string path = settings_.artDir + "/" + name + ".png";
  DecodedPicture d = loader_->Take(name);
  if (!d.pixels) {
    Diag("picture \"" + name + "\" " + (d.missing ? "is missing (" + path + "); it is not drawn" : "cannot be read: " + d.error));
    return nullptr;
  }
  SDL_Surface* s = d.pixels;
  p.w = d.w;
  p.h = d.h;
  p.opaque = d.opaque;
  if (settings_.fitPictures) {
    // Fit makes the textures this picture is drawn from.
    p.pixels = s;
    p.pixelsCover = d.cover;
    p.file = path;
    p.loaded = true;
    return &p;
  }
  p.tex = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (!p.tex) {
    Diag("picture \"" + name + "\": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeLinear);
  p.loaded = true;
  return &p;
}

float Renderer::FitPpu(float ppu) const {
  // A GPU scales as it draws: its textures never grow past the picture's own size.
  return software_ ? ppu : std::min(ppu, kPixelsPerUnit);
}

void Renderer::Fit(Picture& p, float viewPpu) {
  const float ppu = FitPpu(viewPpu);
  if (p.fitPpu == ppu) return;
  const float k = ppu / kPixelsPerUnit;
  const int fitW = ScaledSide(p.w, k), fitH = ScaledSide(p.h, k);
  // Pixels the loader shrank for another scale are no use: the full size again,
  // as when the view's scale changed since the last fit.
  if (p.pixels && (p.pixels->w != p.w || p.pixels->h != p.h) && (p.pixels->w != fitW || p.pixels->h != fitH)) {
    SDL_FreeSurface(p.pixels);
    p.pixels = nullptr;
  }
  if (!p.pixels && !p.file.empty()) {
    DecodedPicture again = DecodePicture(p.file, k);  // straight to the fitted size when smaller
    p.pixels = again.pixels;
    p.pixelsCover = again.cover;
  }
  if (!p.pixels) {  // unreadable now: drawn from what it has, scaled
    if (p.fitPpu == 0) {
      p.fitW = p.w;
      p.fitH = p.h;
    }
    p.fitPpu = ppu;
    return;
  }
  if (p.fitted) {
    if (turned_) turned_->Clear();  // its copies name the texture going now
    SDL_DestroyTexture(p.fitted);
  }
  p.fitted = nullptr;
  p.fitPpu = ppu;
  p.fitW = fitW;
  p.fitH = fitH;
  p.fit = Coverage{};
  if (p.fitW != p.w || p.fitH != p.h) {
    if (p.pixels->w == p.fitW && p.pixels->h == p.fitH) {  // shrunk by the loader already
      p.fitted = SDL_CreateTextureFromSurface(r_, p.pixels);
      p.fit = p.pixelsCover;
    } else {
      SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, p.fitW, p.fitH, 32, SDL_PIXELFORMAT_ARGB8888);
      if (d && ShrinkPicture(p.pixels, d)) {
        p.fitted = SDL_CreateTextureFromSurface(r_, d);
        p.fit = Measure(d);
      }
      SDL_FreeSurface(d);
    }
  }
  if (p.fitted) {
    if (!software_) SDL_SetTextureScaleMode(p.fitted, SDL_ScaleModeLinear);  // drawn smooth when a tween scales it
    if (p.tex) SDL_DestroyTexture(p.tex);  // no longer drawn
    p.tex = nullptr;
  } else {
    // The full size is the right size, or no smaller copy could be made.
    p.fitW = p.pixels->w;
    p.fitH = p.pixels->h;
    p.fit = p.pixelsCover;
    if (!p.tex) p.tex = SDL_CreateTextureFromSurface(r_, p.pixels);
    if (p.tex) SDL_SetTextureScaleMode(p.tex, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  SDL_FreeSurface(p.pixels);
  p.pixels = nullptr;
}

// A fitted picture drawn 1:1: in its opaque core and blended rim for the
// software renderer; in one draw on a GPU, which blends at no cost.
void Renderer::CopyFitted(SDL_Texture* t, const Coverage& c, int left, int top) {
  if (software_) return CopySplit(r_, t, c, left, top);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const SDL_Rect& o = c.cover;
  SDL_Rect dst{left + o.x, top + o.y, o.w, o.h};
  SDL_RenderCopy(r_, t, &o, &dst);
}

// Geometry -------------------------------------------------------------------------

Renderer::Place Renderer::PlaceOf(const World& w, const Object& o) const {
  Mat4 m = w.WorldMatrix(o);
  // The images of the local x and y axes in the view plane.
  float a = m.m[0][0], b = m.m[1][0], c = m.m[0][1], d = m.m[1][1];
  Place p;
  p.sx = std::hypot(a, b);
  float ang = p.sx > 1e-6f ? std::atan2(b, a) : std::atan2(-c, d);
  p.sy = p.sx > 1e-6f ? (a * d - b * c) / p.sx : std::hypot(c, d);
  p.angle = -ang * kRadToDeg;
  p.x = view_.w * 0.5f + (m.m[0][3] - view_.cx) * view_.ppu;
  p.y = view_.h * 0.5f - (m.m[1][3] - view_.cy) * view_.ppu;
  return p;
}

void Renderer::Quad(SDL_Texture* t, const SDL_Rect* src, float cx, float cy, float w, float h, float angle,
                    SDL_RendererFlip flip, bool kept) {
  if (!t || w < 0.5f || h < 0.5f) return;
  if (OffView(cx, cy, w, h, angle, view_.w, view_.h)) return;
  SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
  // Plain copies are much cheaper than rotated ones in the software renderer.
  if (std::fabs(angle) < 0.01f && flip == SDL_FLIP_NONE) {
    if (!turned_ || !kept || !turned_->DrawPastEdges(t, src, d, view_.w, view_.h)) SDL_RenderCopyF(r_, t, src, &d);
  } else
    SDL_RenderCopyExF(r_, t, src, &d, angle, nullptr, flip);
}

// A rounded bar: two half discs and the middle between them.
void Renderer::Pill(float cx, float cy, float w, float h, float angle, Color c) {
  float a = Clamp01(c.a);
  if (a <= 0 || w < 0.5f || h < 0.5f) return;
  SDL_Texture* disc = shapes_->Tinted(Shapes::kDisc, Byte(c.r), Byte(c.g), Byte(c.b), Byte(a));
  if (w <= h) return Quad(disc, nullptr, cx, cy, w, h, angle, SDL_FLIP_NONE);
  SDL_Texture* square = shapes_->Tinted(Shapes::kSquare, Byte(c.r), Byte(c.g), Byte(c.b), Byte(a));
  const int n = Shapes::kSize;
  SDL_Rect left{0, 0, n / 2, n}, right{n / 2, 0, n / 2, n};
  if (std::fabs(angle) < 0.01f) {
    // On whole pixels, so the pieces neither overlap nor leave a seam.
    float x0 = std::round(cx - w * 0.5f), x3 = std::round(cx + w * 0.5f);
    float y0 = std::round(cy - h * 0.5f), y1 = std::round(cy + h * 0.5f);
    float r = std::round((y1 - y0) * 0.5f), x1 = x0 + r, x2 = x3 - r, mid = (y0 + y1) * 0.5f, hh = y1 - y0;
    Quad(disc, &left, x0 + r * 0.5f, mid, r, hh, 0, SDL_FLIP_NONE);
    Quad(disc, &right, x2 + r * 0.5f, mid, r, hh, 0, SDL_FLIP_NONE);
    if (x2 > x1) Quad(square, nullptr, (x1 + x2) * 0.5f, mid, x2 - x1, hh, 0, SDL_FLIP_NONE);
    return;
  }
  float rad = -angle / kRadToDeg, cs = std::cos(rad), sn = std::sin(rad);
  float r = h * 0.5f, off = w * 0.5f - r * 0.5f;
  Quad(disc, &left, cx - off * cs, cy + off * sn, r, h, angle, SDL_FLIP_NONE);
  Quad(disc, &right, cx + off * cs, cy - off * sn, r, h, angle, SDL_FLIP_NONE);
  Quad(square, nullptr, cx, cy, w - h, h, angle, SDL_FLIP_NONE);
}

// Parts -----------------------------------------------------------------------------

void Renderer::DrawSprite(const World& w, const Object& o) {
  const Sprite& s = *o.sprite;
  float a = Clamp01(s.color.a);
  // A button that is switched off looks dimmed, as buttons do, so a child can
  // tell that tapping it now does nothing.
  Color tint = s.color;
  if (o.button && !o.button->interactable && o.button->dimWhenOff) {
    tint.r *= kOffButtonShade;
    tint.g *= kOffButtonShade;
    tint.b *= kOffButtonShade;
  }
  if (a <= 0 || s.picture.empty()) return;
  Picture* p = GetPicture(s.picture);
  if (!p) return;
  Place pl = PlaceOf(w, o);
  float ppu = view_.ppu;
  float wu = s.size ? s.size->x : p->w / kPixelsPerUnit, hu = s.size ? s.size->y : p->h / kPixelsPerUnit;
  float wpx = wu * pl.sx * ppu, hpx = hu * std::fabs(pl.sy) * ppu;
  int flip = (s.flipX ? SDL_FLIP_HORIZONTAL : 0) | (pl.sy < 0 ? SDL_FLIP_VERTICAL : 0);

  if (s.material && (WrapUnit(s.material->offset.x) != 0 || WrapUnit(s.material->offset.y) != 0)) {
    // Shifted by the shared material's offset and wrapped round: in pieces.
    SDL_Texture* tex = p->tex;
    int tw = p->w, th = p->h;
    if (settings_.fitPictures) {
      Fit(*p, ppu);
      tex = p->tex;
      if (p->fitted) {
        tex = p->fitted;
        tw = p->fitW;
        th = p->fitH;
      }
    }
    SDL_SetTextureBlendMode(tex, p->opaque && a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Tint(tex, tint, a);
    float rad = -pl.angle / kRadToDeg, cs = std::cos(rad), sn = std::sin(rad);
    for (const WrapPiece& q : WrapPieces(s.material->offset)) {
      int x0 = static_cast<int>(std::lround(q.srcX0 * tw)), x1 = static_cast<int>(std::lround(q.srcX1 * tw));
      int y0 = static_cast<int>(std::lround(q.srcY0 * th)), y1 = static_cast<int>(std::lround(q.srcY1 * th));
      if (x1 <= x0 || y1 <= y0) continue;
      SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
      float ww = (q.dstX1 - q.dstX0) * wpx, hh = (q.dstY1 - q.dstY0) * hpx;
      float ox = ((q.dstX0 + q.dstX1) * 0.5f - 0.5f) * wpx, oy = (0.5f - (q.dstY0 + q.dstY1) * 0.5f) * hpx;  // y up
      if (flip & SDL_FLIP_HORIZONTAL) ox = -ox;
      if (flip & SDL_FLIP_VERTICAL) oy = -oy;
      Quad(tex, &src, pl.x + ox * cs - oy * sn, pl.y - (ox * sn + oy * cs), ww, hh, pl.angle,
           static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }

  if (s.tiled && s.size) {
    // The picture repeats at its own size across `size`, from the top left.
    SDL_Texture* tex = p->tex;
    int pw = p->w, ph = p->h;
    if (settings_.fitPictures) {
      Fit(*p, ppu);
      tex = p->tex;
      if (p->fitted) {
        tex = p->fitted;
        pw = p->fitW;
        ph = p->fitH;
      }
    }
    SDL_SetTextureBlendMode(tex, p->opaque && a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Tint(tex, tint, a);
    float tw = p->w / kPixelsPerUnit * pl.sx * ppu, th = p->h / kPixelsPerUnit * std::fabs(pl.sy) * ppu;
    if (tw < 1 || th < 1) return;
    if (settings_.fitPictures && std::fabs(pl.angle) < 0.01f && std::fabs(tw - p->fitW) < 0.75f &&
        std::fabs(th - p->fitH) < 0.75f) {
      // Fitted tiles are copied on the strip's whole pixels, as a picture
      // drawn whole is below: each starts where the strip's own grid puts it
      // and ends at the next one's start, cut or (a rounded fit one pixel
      // short) stretched by that pixel, so the strip keeps its length.
      const float left0 = pl.x - wpx * 0.5f, top0 = pl.y - hpx * 0.5f;
      for (float top = 0; top < hpx - 0.5f; top += th) {
        const int y0 = static_cast<int>(std::lround(top0 + top));
        const int y1 = static_cast<int>(std::lround(top0 + std::min(top + th, hpx)));
        for (float left = 0; left < wpx - 0.5f; left += tw) {
          const int x0 = static_cast<int>(std::lround(left0 + left));
          const int x1 = static_cast<int>(std::lround(left0 + std::min(left + tw, wpx)));
          SDL_Rect src{0, 0, std::min(x1 - x0, pw), std::min(y1 - y0, ph)}, dst{x0, y0, x1 - x0, y1 - y0};
          if (src.w <= 0 || src.h <= 0 || OffView(x0 + dst.w * 0.5f, y0 + dst.h * 0.5f, dst.w, dst.h, 0, view_.w, view_.h))
            continue;
          if (a >= 1 && dst.w == pw && dst.h == ph) {
            CopyFitted(tex, p->fit, x0, y0);
          } else {
            SDL_SetTextureBlendMode(tex, p->opaque && a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(r_, tex, &src, &dst);
          }
        }
      }
      return;
    }
    float rad = -pl.angle / kRadToDeg, cs = std::cos(rad), sn = std::sin(rad);
    for (float top = 0; top < hpx - 0.5f; top += th) {
      float hh = std::min(th, hpx - top);
      for (float left = 0; left < wpx - 0.5f; left += tw) {
        float ww = std::min(tw, wpx - left);
        SDL_Rect src{0, 0, std::max(1, static_cast<int>(pw * ww / tw)), std::max(1, static_cast<int>(ph * hh / th))};
        float ox = left + ww * 0.5f - wpx * 0.5f, oy = hpx * 0.5f - top - hh * 0.5f;  // y up
        Quad(tex, &src, pl.x + ox * cs - oy * sn, pl.y - (ox * sn + oy * cs), ww, hh, pl.angle, SDL_FLIP_NONE);
      }
    }
    return;
  }

  SDL_Texture* tex = p->tex;
  float x = pl.x, y = pl.y;
  if (settings_.fitPictures) {
    Fit(*p, ppu);
    tex = p->fitted ? p->fitted : p->tex;
    if (std::fabs(wpx - p->fitW) < 0.75f && std::fabs(hpx - p->fitH) < 0.75f) {
      // Exactly the fitted size on whole pixels: a copy without scaling.
      wpx = static_cast<float>(p->fitW);
      hpx = static_cast<float>(p->fitH);
      x = std::round(x - wpx * 0.5f) + wpx * 0.5f;
      y = std::round(y - hpx * 0.5f) + hpx * 0.5f;
      if (OffView(x, y, wpx, hpx, pl.angle, view_.w, view_.h)) return;
      if (a >= 1 && flip == 0 && std::fabs(pl.angle) < 0.01f) {
        Tint(tex, tint, a);
        return CopyFitted(tex, p->fit, static_cast<int>(x - wpx * 0.5f), static_cast<int>(y - hpx * 0.5f));
      }
    }
  }
  SDL_SetTextureBlendMode(tex, p->opaque && a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  Tint(tex, tint, a);
  if (wpx < 0.5f || hpx < 0.5f || OffView(x, y, wpx, hpx, pl.angle, view_.w, view_.h)) return;
  if (turned_ && (std::fabs(pl.angle) >= 0.01f || flip != 0))
    return turned_->Draw(tex, x, y, wpx, hpx, pl.angle, static_cast<SDL_RendererFlip>(flip));
  // Scaling on the fly is slow: a stretched backdrop, or a house shown small,
  // is drawn from a copy kept at the size it holds.
  if (turned_ && std::fabs(pl.angle) < 0.01f && flip == 0)
    return turned_->DrawScaled(tex, SDL_FRect{x - wpx * 0.5f, y - hpx * 0.5f, wpx, hpx}, view_.w, view_.h);
  Quad(tex, nullptr, x, y, wpx, hpx, pl.angle, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::DrawText(const World& w, const Object& o) {
  const Text& t = *o.text;
  float a = Clamp01(t.color.a);
  if (a <= 0 || t.text.empty()) return;
  int px = static_cast<int>(std::lround(t.size * view_.ppu));
  int wrap = static_cast<int>(std::lround(std::max(0.0f, t.wrap) * view_.ppu));
  TextCache::Align al = t.align == "left"    ? TextCache::Left
                        : t.align == "right" ? TextCache::Right
                                             : TextCache::Center;
  TextCache::Rendered r = text_->Get(t.text, px, wrap, al);
  if (!r.tex) return;
  Place pl = PlaceOf(w, o);
  float wpx = r.w * pl.sx, hpx = r.h * std::fabs(pl.sy);
  // The object's position is the left edge, centre or right edge of the text.
  float ox = al == TextCache::Left ? wpx * 0.5f : al == TextCache::Right ? -wpx * 0.5f : 0;
  float rad = -pl.angle / kRadToDeg;
  Tint(r.tex, t.color, a);
  Quad(r.tex, nullptr, pl.x + ox * std::cos(rad), pl.y - ox * std::sin(rad), wpx, hpx, pl.angle,
       pl.sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE, false);  // the text cache drops its textures itself
}

void Renderer::DrawBar(const World& w, const Object& o) {
  const ProgressBar& b = *o.progress;
  Place pl = PlaceOf(w, o);
  float wpx = b.size.x * pl.sx * view_.ppu, hpx = b.size.y * std::fabs(pl.sy) * view_.ppu;
  Pill(pl.x, pl.y, wpx, hpx, pl.angle, b.back);
  // The fill sits inside the back and grows from its left end.
  float inset = std::max(1.0f, 0.15f * hpx);
  float iw = wpx - 2 * inset, ih = hpx - 2 * inset;
  float fw = Clamp01(b.value) * iw;
  if (fw < 0.5f || ih < 0.5f) return;
  float fh = std::min(ih, fw);
  float ox = -iw * 0.5f + fw * 0.5f, rad = -pl.angle / kRadToDeg;
  Pill(pl.x + ox * std::cos(rad), pl.y - ox * std::sin(rad), fw, fh, pl.angle, b.fill);
}

void Renderer::DrawParticles(const Object& o) {
  const ParticleSystem& ps = *o.particles;
  SDL_Texture* tex = shapes_->soft;
  int shape = Shapes::kSoft;  // -1: a picture
  bool turns = false, grows = false, halo = false;
  float aspect = 1;
  if (!ps.picture.empty()) {
    Picture* p = GetPicture(ps.picture);
    if (!p) return;
    tex = p->tex;
    if (settings_.fitPictures) {
      Fit(*p, view_.ppu);
      tex = p->fitted ? p->fitted : p->tex;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    aspect = static_cast<float>(p->h) / static_cast<float>(p->w);
    turns = true;
    shape = -1;
  } else if (ps.preset == "confetti") {
    shape = Shapes::kSquare;
    aspect = 0.6f;
    turns = true;
  } else if (ps.preset == "stars") {
    shape = Shapes::kStar;
    turns = true;
  } else if (ps.preset == "sparks" || ps.preset == "fireworks") {
    shape = Shapes::kDisc;
    halo = true;
  } else if (ps.preset == "sand") {
    shape = Shapes::kDisc;
  } else if (ps.preset == "smoke") {
    grows = true;
  }
  for (const Particle& q : ps.particles) {
    const float life = q.life, angle = q.angle;
    const Color& color = q.color;
    float t = life > 0 ? Clamp01(q.age / life) : 1.0f;
    float a = Clamp01(color.a * (1 - t));
    if (a < 0.004f) continue;
    float s = q.size * view_.ppu * (grows ? 1 + 1.5f * t : 1);
    float x = view_.w * 0.5f + (q.pos.x - view_.cx) * view_.ppu;
    float y = view_.h * 0.5f - (q.pos.y - view_.cy) * view_.ppu;
    if (halo) {
      // A soft glow round a solid core reads on light skies and dark walls alike.
      SDL_Texture* glow = shapes_->Tinted(Shapes::kSoft, Byte(color.r), Byte(color.g), Byte(color.b), Byte(a * 0.6f));
      Quad(glow, nullptr, x, y, s * 2.2f, s * 2.2f, 0, SDL_FLIP_NONE);
      s *= 0.7f;
    }
    if (shape >= 0)
      tex = shapes_->Tinted(static_cast<Shapes::Kind>(shape), Byte(color.r), Byte(color.g), Byte(color.b), Byte(a));
    else
      Tint(tex, color, a);
    if (turned_ && turns && std::fabs(angle) >= 0.01f && s >= 0.5f && s * aspect >= 0.5f &&
        !OffView(x, y, s, s * aspect, angle, view_.w, view_.h))
      turned_->Draw(tex, x, y, s, s * aspect, -angle, SDL_FLIP_NONE);
    else
      Quad(tex, nullptr, x, y, s, s * aspect, turns ? -angle : 0, SDL_FLIP_NONE);
  }
}

// The frame ---------------------------------------------------------------------------

// The software renderer of a window draws into the window's surface. Only
// while it is drawn to as a whole, one to one, in a format the direct blend
// writes.
SDL_Surface* Renderer::DirectTarget() const {
  SDL_Surface* s = settings_.target;
  if (!s && turned_)
    if (SDL_Window* win = SDL_RenderGetWindow(r_)) s = SDL_GetWindowSurface(win);
  if (!s || SDL_MUSTLOCK(s) || s->w != view_.w || s->h != view_.h ||
      (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
    return nullptr;
  SDL_Rect vp;
  float sx, sy;
  SDL_RenderGetViewport(r_, &vp);
  SDL_RenderGetScale(r_, &sx, &sy);
  if (SDL_GetRenderTarget(r_) || SDL_RenderIsClipEnabled(r_) || vp.x != 0 || vp.y != 0 || vp.w != s->w ||
      vp.h != s->h || sx != 1 || sy != 1)
    return nullptr;
  return s;
}

void Renderer::Draw(Host& h) {
  World& w = h.world();
  if (h.sceneIndex() != scene_) {
    scene_ = h.sceneIndex();
    Evict(w);
    Prefetch(w);
    // The text library loads before a first frame that shows text, not in
    // the middle of drawing it; for text hidden for now (the menu's notice),
    // with the next frame, as the pictures the scene may show later.
    bool shown = false, hidden = false;
    w.Each([&](const Object& o) {
      if (o.text) (o.activeInHierarchy() ? shown : hidden) = true;
    });
    if (shown) text_->Prepare();
    textLater_ = hidden && !shown;
  } else {  // the scene's first frame is on the screen now
    if (!commandsFilled_ && !software_) FillCommandPool();
    commandsFilled_ = true;
    if (textLater_) text_->Prepare();
    textLater_ = false;
    if (!hidden_.empty()) {
      hidden_.erase(std::remove_if(hidden_.begin(), hidden_.end(), [&](const std::string& n) { return pictures_.count(n) != 0; }),
                    hidden_.end());
      // Small ones (sparks, arrows, buttons) ahead; a large one is decoded on
      // the frame that first shows it, a few milliseconds, rather than held
      // all scene long for a choice the child may never make.
      loader_->Queue(hidden_, kAheadBytes);
      hidden_.clear();
    }
  }
  // The scene the game loads next, behind the pictures of this one.
  if (const int next = h.TakePreload(); next >= 0) {
    // What this scene holds already is not decoded again. A picture it names
    // but never showed (a house in a colour not chosen) is decoded ahead only
    // when small, as this scene's own hidden ones: the next scene most likely
    // leaves it hidden too.
    std::unordered_set<std::string> held, unshown;
    for (const auto& [name, p] : pictures_)
      if (p.loaded) held.insert(name);
    w.Each([&](const Object& o) {
      if (!o.sprite) return;
      if (!held.count(o.sprite->picture)) unshown.insert(o.sprite->picture);
      for (const std::string& c : o.sprite->collection)
        if (!held.count(c)) unshown.insert(c);
    });
    loader_->QueueFrom(
        [file = h.scenePath(next), held = std::move(held)] {
          std::vector<std::string> names = ScenePictures(file);
          names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return held.count(n) != 0; }),
                      names.end());
          return names;
        },
        [unshown = std::move(unshown)](const std::string& n) { return unshown.count(n) != 0; }, kAheadBytes);
  }
  SDL_GetRendererOutputSize(r_, &view_.w, &view_.h);
  items_.clear();
  const Object* cam = h.MainCamera();
  w.Each([&](const Object& obj) {
    const Object* o = &obj;
    if (!o->activeInHierarchy()) return;
    uint64_t so = o->sceneOrder();
    if (o->sprite) items_.push_back({o->sprite->sortingOrder, so, kSprite, o});
    if (o->text) items_.push_back({o->text->sortingOrder, so, kText, o});
    if (o->progress) items_.push_back({o->progress->sortingOrder, so, kBar, o});
    if (o->particles && !o->particles->particles.empty())
      items_.push_back({o->particles->sortingOrder, so, kParticles, o});
  });
  const Vec2 screen{static_cast<float>(view_.w), static_cast<float>(view_.h)};
  const Vec2 half = cam ? ViewHalfExtents(cam->camera->size, cam->camera->aspect, screen)
                        : ViewHalfExtents(5, 16.0f / 9.0f, screen);
  Vec3 cp = cam ? w.WorldPosition(*cam) : Vec3{};
  view_.cx = cp.x;
  view_.cy = cp.y;
  view_.ppu = static_cast<float>(view_.h) / (2 * half.y);
  // Pictures still to come are shrunk on the loader's workers, not here.
  if (settings_.fitPictures) loader_->SetScale(FitPpu(view_.ppu) / kPixelsPerUnit);
  Color bg = cam ? cam->camera->background : Color{0, 0, 0, 1};
  SDL_SetRenderDrawColor(r_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderClear(r_);
  if (turned_) turned_->SetTarget(DirectTarget());

  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.scene != b.scene) return a.scene < b.scene;
    return a.part < b.part;
  });
  for (const Item& it : items_) {
    switch (it.part) {
      case kSprite: DrawSprite(w, *it.o); break;
      case kText: DrawText(w, *it.o); break;
      case kBar: DrawBar(w, *it.o); break;
      case kParticles: DrawParticles(*it.o); break;
    }
  }
  text_->EndFrame();
  if (turned_) turned_->EndFrame();
}

}  // namespace host
