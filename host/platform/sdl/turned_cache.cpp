#include "host/platform/sdl/turned_cache.h"

#include "host/platform/sdl/blend.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// Pictures up to this many pixels keep their turned copies across frames.
constexpr int kSmallArea = 160 * 160;
// Those up to this many get a copy the first time they are drawn at a turn
// (particles, which are many); larger ones the second time.
constexpr int kFirstDrawArea = 64 * 64;
// Large copies are kept only while on screen; past this many, sprites are
// drawn turned directly.
constexpr size_t kMaxLarge = 256;
// A small copy not drawn for this many frames may make room for another
// (longer than a spinning wheel takes to come round).
constexpr uint64_t kStaleFrames = 120;

// The turn step, in half degrees, for a small picture: an edge moves by
// about two pixels from one step to the next.
int StepOf(int w, int h) { return std::clamp(480 / std::max({w, h, 1}), 2, 8); }

template <class E>
size_t BytesOf(const E& e) {
  const size_t tex = !e.copy         ? 0
                     : e.copyIsShown ? static_cast<size_t>(e.shown.w) * e.shown.h
                                     : static_cast<size_t>(e.cw) * e.ch;
  return (tex + e.pixels.size()) * 4;
}

void CopySize(int w, int h, int turn, int& cw, int& ch) {
  const double rad = turn * 0.5 * M_PI / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  const int margin = turn == 0 ? 0 : 2;  // a flip alone stays on whole pixels
  cw = static_cast<int>(std::ceil(w * c + h * s - 1e-6)) + margin;
  ch = static_cast<int>(std::ceil(w * s + h * c - 1e-6)) + margin;
}
}  // namespace

TurnedCache::TurnedCache(SDL_Renderer* r, size_t capBytes) : r_(r), cap_(capBytes) {
#if BRICKLING_POOLED_COPIES
  // The reservation now, not in the frame that makes the first copy.
  chunks_.deallocate(chunks_.allocate(1), 1);
#endif
  // Room to turn any small picture, so that a larger turn first drawn does
  // not grow it then.
  readBack_.reserve(size_t{256} * 256);
  held_.reserve(kMaxHeld);
}

TurnedCache::~TurnedCache() { Clear(); }

// A new target texture of w x h holding the picture's own colours and alpha,
// drawn by `draw`; tint, fade and blending are put on when the copy is drawn.
// The renderer's and the picture's state are as they were afterwards.
namespace {
template <class F>
SDL_Texture* PlainCopy(SDL_Renderer* r, SDL_Texture* src, int w, int h, F draw) {
  SDL_Texture* copy = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!copy) return nullptr;
  SDL_Texture* target = SDL_GetRenderTarget(r);
  Uint8 cr, cg, cb, ca, dr, dg, db, da;
  SDL_BlendMode blend, drawBlend;
  SDL_GetTextureColorMod(src, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(src, &ca);
  SDL_GetTextureBlendMode(src, &blend);
  SDL_GetRenderDrawColor(r, &dr, &dg, &db, &da);
  SDL_GetRenderDrawBlendMode(r, &drawBlend);
  SDL_SetRenderTarget(r, copy);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
  SDL_SetTextureColorMod(src, 255, 255, 255);
  SDL_SetTextureAlphaMod(src, 255);
  SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
  draw();
  SDL_SetTextureColorMod(src, cr, cg, cb);
  SDL_SetTextureAlphaMod(src, ca);
  SDL_SetTextureBlendMode(src, blend);
  SDL_SetRenderTarget(r, target);
  SDL_SetRenderDrawColor(r, dr, dg, db, da);
  SDL_SetRenderDrawBlendMode(r, drawBlend);
  return copy;
}

// Reads the pixels of a target texture.
bool ReadTarget(SDL_Renderer* r, SDL_Texture* t, void* pixels, int pitch) {
  SDL_Texture* target = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, t);
  const bool read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
  SDL_SetRenderTarget(r, target);
  return read;
}
}  // namespace

bool TurnedCache::MakeCopy(const Key& k, Entry& e) {
  CopySize(k.w, k.h, k.turn, e.cw, e.ch);
  const bool small = k.w * k.h <= kSmallArea;
  readBack_.resize(static_cast<size_t>(e.cw) * e.ch);
  // Turned here when it can be; the rest by SDL, read back. SDL turns an
  // unblended picture, as the copy is drawn, through its slowest blitter:
  // a large copy made so took most of a frame on its own.
  const bool turnedHere = TurnPixels(k, e.cw, e.ch, readBack_.data());
  bool read = turnedHere;
  if (!read) {
    e.copy = PlainCopy(r_, k.src, e.cw, e.ch, [&] {
      SDL_FRect d{(e.cw - k.w) * 0.5f, (e.ch - k.h) * 0.5f, static_cast<float>(k.w), static_cast<float>(k.h)};
      SDL_RenderCopyExF(r_, k.src, nullptr, &d, k.turn * 0.5, nullptr, static_cast<SDL_RendererFlip>(k.flip));
    });
    if (!e.copy) return false;
    SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
    read = ReadTarget(r_, e.copy, readBack_.data(), e.cw * 4);
  }
  // A turned copy is mostly transparent corners; blending those leaves the
  // target as it was, so only the part round the picture's pixels is drawn.
  e.shown = SDL_Rect{0, 0, e.cw, e.ch};
  e.cover = Coverage{};
  e.cover.cover = e.shown;  // unmeasured: blended whole
  if (read) {
    int x0 = e.cw, y0 = e.ch, x1 = -1, y1 = -1;
    for (int y = 0; y < e.ch; ++y)
      for (int x = 0; x < e.cw; ++x)
        if (readBack_[static_cast<size_t>(y) * e.cw + x] >> 24) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    e.shown = x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if (!small && e.shown.w > 0) {
      e.cover.cover = SDL_Rect{0, 0, e.shown.w, e.shown.h};
      SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormatFrom(
          readBack_.data() + static_cast<ptrdiff_t>(e.shown.y) * e.cw + e.shown.x, e.shown.w, e.shown.h, 32, e.cw * 4,
          SDL_PIXELFORMAT_ARGB8888);
      if (shown) e.cover = Measure(shown);
      SDL_FreeSurface(shown);
    }
    if (small) {
      // A small copy keeps only its pixels: blended directly mostly, it gets
      // a texture of them when first drawn through SDL. Its rows are padded
      // with clear pixels to whole steps of the blend's four.
      const int w = e.shown.w;
      e.shown.w = (w + 3) & ~3;
      e.pixels.assign(static_cast<size_t>(e.shown.w) * e.shown.h, 0);
      for (int y = 0; y < e.shown.h; ++y)
        std::copy_n(readBack_.begin() + static_cast<ptrdiff_t>(e.shown.y + y) * e.cw + e.shown.x, w,
                    e.pixels.begin() + static_cast<ptrdiff_t>(y) * e.shown.w);
      if (e.copy) SDL_DestroyTexture(e.copy);
      e.copy = nullptr;
    } else if (turnedHere && e.shown.w > 0) {
      // A large copy is drawn through SDL: a texture of its shown part.
      e.copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.shown.w, e.shown.h);
      if (!e.copy) return false;
      SDL_UpdateTexture(e.copy, nullptr, readBack_.data() + static_cast<ptrdiff_t>(e.shown.y) * e.cw + e.shown.x,
                        e.cw * 4);
      SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
      e.copyIsShown = true;
    }
  }
  e.made = true;
  return true;
}

void TurnedCache::DrawCopy(SDL_Texture* t, Entry& e, float cx, float cy) {
  Uint8 r, g, b, a;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  // On whole pixels, so the copy is blended without scaling.
  if (e.shown.w <= 0) return;
  SDL_Rect d{static_cast<int>(std::lround(cx - e.cw * 0.5f)) + e.shown.x,
             static_cast<int>(std::lround(cy - e.ch * 0.5f)) + e.shown.y, e.shown.w, e.shown.h};
  if (target_ && !e.pixels.empty() && (r & g & b & a) != 0xff && SDL_RenderFlush(r_) == 0)
    return BlendTinted(e.pixels.data(), e.shown.w, e.shown.w, e.shown.h, target_, d.x, d.y, r, g, b, a);
  if (!e.copy && !e.pixels.empty() && (r & g & b & a) == 0xff &&
      DrawPlain(e.pixels.data(), e.shown.w, e.shown.w, e.shown.h, d.x, d.y))
    return;
  bool keep = true;
  if (!e.copy && !e.pixels.empty()) {
    e.copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.shown.w, e.shown.h);
    if (!e.copy) return;
    SDL_UpdateTexture(e.copy, nullptr, e.pixels.data(), e.shown.w * 4);
    SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
    e.copyIsShown = true;
    // Kept within the cap; past it, made for this draw only.
    const size_t bytes = static_cast<size_t>(e.shown.w) * e.shown.h * 4;
    keep = smallBytes_ + bytes <= cap_;
    if (keep) smallBytes_ += bytes;
  }
  if (!e.copy) return;
  SDL_SetTextureColorMod(e.copy, r, g, b);
  SDL_SetTextureAlphaMod(e.copy, a);
  if (!e.small && a == 0xff) {
    // A large copy not faded: its opaque body copied, only its rim blended.
    // The cover is of the shown part, where the texture may hold the whole copy.
    const int ox = e.copyIsShown ? 0 : e.shown.x, oy = e.copyIsShown ? 0 : e.shown.y;
    Coverage c = e.cover;
    c.cover.x += ox;
    c.cover.y += oy;
    c.core.x += ox;
    c.core.y += oy;
    return CopySplit(r_, e.copy, c, d.x - ox, d.y - oy);
  }
  SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
  SDL_RenderCopy(r_, e.copy, e.copyIsShown ? nullptr : &e.shown, &d);
  if (!keep) {
    SDL_DestroyTexture(e.copy);
    e.copy = nullptr;
  }
}

bool TurnedCache::MakeRoom(size_t bytes) {
  if (swept_ == frame_) return false;  // once a frame at most: the sweep visits every copy
  swept_ = frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (e.small && e.used + kStaleFrames < frame_) {
      smallBytes_ -= BytesOf(e);
      if (e.copy) SDL_DestroyTexture(e.copy);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return smallBytes_ + bytes <= cap_;
}

void TurnedCache::Draw(SDL_Texture* t, float cx, float cy, float w, float h, float angle, SDL_RendererFlip flip) {
  const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
  int turn = static_cast<int>(std::lround(std::remainder(angle, 360.0f) * 2));
  const bool small = iw * ih <= kSmallArea;
  if (small) {
    const int step = StepOf(iw, ih);
    turn = static_cast<int>(std::lround(static_cast<double>(turn) / step)) * step;
    if (turn <= -360) turn += 720;
    if (turn > 360) turn -= 720;
  }
  const Key key{t, iw, ih, turn, static_cast<int>(flip)};
  // Room for a small copy, within the cap.
  auto room = [&] {
    int cw, ch;
    CopySize(iw, ih, turn, cw, ch);
    const size_t bytes = static_cast<size_t>(cw) * ch * 8;  // the copy, and its pixels at most
    return smallBytes_ + bytes <= cap_ || MakeRoom(bytes);
  };
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    e.used = frame_;
    if (e.made || (e.born < frame_ && MakeCopy(key, e))) return DrawCopy(t, e, cx, cy);
  } else if (small && iw * ih > kFirstDrawArea &&
             std::find(waiting_.begin(), waiting_.end(), key) == waiting_.end()) {
    // Made when drawn again: a sprite that turns and changes size at once (a
    // button bouncing in) never comes back to a copy, and making one costs
    // several times a turned draw. The turns waiting for a second draw are
    // the last few drawn once.
    waiting_[waitingNext_] = key;
    waitingNext_ = (waitingNext_ + 1) % waiting_.size();
  } else if (small) {
    if (room()) {
      Entry e(&pool_);
      e.small = true;
      e.born = e.used = frame_;
      if (MakeCopy(key, e)) {
        smallBytes_ += BytesOf(e);
        DrawCopy(t, entries_.emplace(key, std::move(e)).first->second, cx, cy);
        return;
      }
    }
  } else if (large_ < kMaxLarge) {
    Entry e(&pool_);
    e.born = e.used = frame_;
    entries_.emplace(key, std::move(e));
    ++large_;
  }
  // At the size SDL's turned draw gives it, whole pixels cut down.
  const Key once{t, static_cast<int>(w), static_cast<int>(h), static_cast<int>(std::lround(std::remainder(angle, 360.0f) * 2)),
                 key.flip};
  if (small && once.w > 0 && once.h > 0 && DrawOnce(once, cx, cy)) return;
  SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
  SDL_RenderCopyExF(r_, t, nullptr, &d, angle, nullptr, flip);
}

// SDL blends a turned picture that is tinted or faded one pixel at a time
// through its general blitter, most of the cost of its turned draw. Turned
// here into a scratch copy (as a kept copy is made) and blended straight into
// the target, it costs a fraction, and looks as its kept copy does.
bool TurnedCache::DrawOnce(const Key& k, float cx, float cy) {
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
  SDL_GetTextureColorMod(k.src, &r, &g, &b);
  SDL_GetTextureAlphaMod(k.src, &a);
  SDL_GetTextureBlendMode(k.src, &blend);
  const bool plain = (r & g & b & a) == 0xff;
  if (blend != SDL_BLENDMODE_BLEND || (!plain && !target_)) return false;
  int cw, ch;
  CopySize(k.w, k.h, k.turn, cw, ch);
  readBack_.resize(static_cast<size_t>(cw) * ch);
  if (!TurnPixels(k, cw, ch, readBack_.data())) return false;
  const int x = static_cast<int>(std::lround(cx - cw * 0.5f)), y = static_cast<int>(std::lround(cy - ch * 0.5f));
  if (plain) return DrawPlain(readBack_.data(), cw, cw, ch, x, y);
  if (SDL_RenderFlush(r_) != 0) return false;
  BlendTinted(readBack_.data(), cw, cw, ch, target_, x, y, r, g, b, a);
  return true;
}

bool TurnedCache::DrawPlain(const Uint32* pixels, int pitch, int w, int h, int x, int y) {
  if (w <= 0 || h <= 0) return true;
  if (w > plainW_ || h > plainH_) {
    // Grown to the largest copy drawn so far, then kept: a texture made
    // again for each size would allocate in the frame that draws it.
    constexpr int kAtLeast = 256;  // about the largest small copy turned
    const int nw = std::max({w, plainW_, kAtLeast}), nh = std::max({h, plainH_, kAtLeast});
    if (plain_) SDL_DestroyTexture(plain_);
    plain_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, nw, nh);
    plainW_ = plain_ ? nw : 0;
    plainH_ = plain_ ? nh : 0;
    if (!plain_) return false;
    SDL_SetTextureBlendMode(plain_, SDL_BLENDMODE_BLEND);
  }
  // SDL draws what is queued from the texture before it is written again.
  const SDL_Rect part{0, 0, w, h}, d{x, y, w, h};
  return SDL_UpdateTexture(plain_, &part, pixels, pitch * 4) == 0 && SDL_RenderCopy(r_, plain_, &part, &d) == 0;
}

// The copy holds the picture's own pixels, scaled as the renderer scales them.
bool TurnedCache::MakeHeld(Held& h) {
  h.copy = PlainCopy(r_, h.src, h.clip.w, h.clip.h, [&] {
    SDL_FRect d = h.whole ? SDL_FRect{0, 0, h.d.w, h.d.h} : SDL_FRect{h.d.x - h.clip.x, h.d.y - h.clip.y, h.d.w, h.d.h};
    SDL_RenderCopyF(r_, h.src, nullptr, &d);
  });
  return h.copy != nullptr;
}

const SDL_Surface* TurnedCache::SourcePixels(SDL_Texture* t) {
  auto src = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.src == t; });
  if (src == sources_.end()) {
    int tw, th;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return nullptr;
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* copy = pixels ? PlainCopy(r_, t, tw, th, [&] { SDL_RenderCopy(r_, t, nullptr, nullptr); }) : nullptr;
    const bool read = copy && ReadTarget(r_, copy, pixels->pixels, pixels->pitch);
    if (copy) SDL_DestroyTexture(copy);
    if (!read) {
      SDL_FreeSurface(pixels);
      return nullptr;
    }
    sources_.push_back({t, pixels, 0});
    src = sources_.end() - 1;
  }
  src->used = frame_;
  return src->pixels;
}

// SDL turns a picture drawn to the nearest pixel by first scaling it to the
// drawn size (the steps ScaleIntoScratch takes), then stepping from each
// pixel's centre through it in 16.16 fixed point. The same steps, straight
// from the picture's pixels, cost a small fraction of SDL's turned draw with
// its temporary pictures, and give the same pixels but for a few at the edge.
bool TurnedCache::TurnPixels(const Key& k, int cw, int ch, Uint32* out) {
  SDL_ScaleMode mode;
  if (SDL_GetTextureScaleMode(k.src, &mode) != 0 || mode != SDL_ScaleModeNearest || k.w > 0xffff || k.h > 0xffff)
    return false;
  const SDL_Surface* s = SourcePixels(k.src);
  if (!s) return false;
  const double rad = k.turn * 0.5 * (M_PI / 180.0);
  const int icos = static_cast<int>(std::cos(rad) * 65536.0), isin = static_cast<int>(-std::sin(rad) * 65536.0);
  // Where MakeCopy's draw puts the picture in the copy, and its centre.
  const int left = static_cast<int>((cw - k.w) * 0.5f), top = static_cast<int>((ch - k.h) * 0.5f);
  const double cx = k.w / 2.0, cy = k.h / 2.0;
  const Uint32 incx = (static_cast<Uint32>(s->w) << 16) / static_cast<Uint32>(k.w);
  const Uint32 incy = (static_cast<Uint32>(s->h) << 16) / static_cast<Uint32>(k.h);
  // The source column and row of each of the drawn picture's, flips folded in.
  turnCols_.resize(static_cast<size_t>(k.w));
  turnRows_.resize(static_cast<size_t>(k.h));
  for (int i = 0; i < k.w; ++i) {
    const int from = k.flip & SDL_FLIP_HORIZONTAL ? k.w - 1 - i : i;
    turnCols_[static_cast<size_t>(i)] = (incx / 2 + static_cast<Uint32>(from) * incx) >> 16;
  }
  for (int i = 0; i < k.h; ++i) {
    const int from = k.flip & SDL_FLIP_VERTICAL ? k.h - 1 - i : i;
    turnRows_[static_cast<size_t>(i)] = ((incy / 2 + static_cast<Uint32>(from) * incy) >> 16) * static_cast<Uint32>(s->pitch / 4);
  }
  const auto* pixels = static_cast<const Uint32*>(s->pixels);
  const long long spanX = static_cast<long long>(k.w) << 16, spanY = static_cast<long long>(k.h) << 16;
  for (int y = 0; y < ch; ++y, out += cw) {
    const double fx = -left + 0.5 - cx, fy = y - top + 0.5 - cy;
    const int sx0 = static_cast<int>(icos * fx - isin * fy + cx * 65536.0 - 32768);
    const int sy0 = static_cast<int>(isin * fx + icos * fy + cy * 65536.0 - 32768);
    // The pixels of the row that land inside the picture are one run: found
    // from where the steps cross its edges, then checked a pixel either way.
    auto inside = [&](int x) {
      const long long ax = sx0 + static_cast<long long>(x) * icos, ay = sy0 + static_cast<long long>(x) * isin;
      return ax >= 0 && ax < spanX && ay >= 0 && ay < spanY;
    };
    double lo = 0, hi = cw - 1;
    auto within = [&](double start, double step, double span) {  // start + x * step in [0, span)
      if (step == 0) {
        if (start < 0 || start >= span) lo = cw, hi = -1;
        return;
      }
      const double a = -start / step, b = (span - start) / step;
      lo = std::max(lo, std::min(a, b));
      hi = std::min(hi, std::max(a, b));
    };
    within(sx0, icos, static_cast<double>(spanX));
    within(sy0, isin, static_cast<double>(spanY));
    int x0 = 0, x1 = -1;  // the run, inclusive
    if (hi - lo >= 3) {
      x0 = std::clamp(static_cast<int>(std::ceil(lo)), 0, cw - 1);
      x1 = std::clamp(static_cast<int>(std::floor(hi)), 0, cw - 1);
      while (x0 > 0 && inside(x0 - 1)) --x0;
      while (x0 <= x1 && !inside(x0)) ++x0;
      while (x1 < cw - 1 && inside(x1 + 1)) ++x1;
      while (x1 >= x0 && !inside(x1)) --x1;
    } else {  // a row's first or last few pixels of the picture, if any: one at a time
      for (int x = 0; x < cw; ++x)
        if (inside(x)) {
          if (x1 < 0) x0 = x;
          x1 = x;
        }
    }
    std::fill(out, out + std::max(0, x0), 0u);
    int ax = sx0 + x0 * icos, ay = sy0 + x0 * isin;
    for (int x = x0; x <= x1; ++x, ax += icos, ay += isin)
      out[x] = pixels[turnRows_[static_cast<size_t>(ay >> 16)] + turnCols_[static_cast<size_t>(ax >> 16)]];
    std::fill(out + std::max(x1 + 1, 0), out + cw, 0u);
  }
  return true;
}

// SDL scales a draw that reaches past the target's edges into a temporary
// picture of its whole size, then copies that: for a backdrop larger than the
// view, a fresh allocation of many megabytes and most of a frame's time. Here
// only the visible part is scaled, with the same nearest-pixel steps as SDL's
// (16.16 fixed point, starting half a step in), into a kept picture that is
// then copied as SDL copies its temporary one: the same pixels.
bool TurnedCache::DrawPastEdges(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& d, int vw, int vh) {
  int tw, th;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
  SDL_Rect from{0, 0, tw, th};
  if (src && !SDL_IntersectRect(src, &from, &from)) return true;  // as SDL: nothing to draw
  // Whole pixels as the software renderer puts a draw on them.
  const SDL_Rect full{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
  const bool inside = full.x >= 0 && full.y >= 0 && full.x + full.w <= vw && full.y + full.h <= vh;
  if (inside || (full.w == from.w && full.h == from.h)) return false;
  return DrawVisiblePart(t, &from, full, vw, vh);
}

bool TurnedCache::DrawVisiblePart(SDL_Texture* t, const SDL_Rect* srcRect, const SDL_Rect& full, int vw, int vh) {
  SDL_ScaleMode mode;
  Uint32 format;
  int access, tw, th;
  if (SDL_GetTextureScaleMode(t, &mode) != 0 || mode != SDL_ScaleModeNearest ||
      SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  const SDL_Rect src = srcRect ? *srcRect : SDL_Rect{0, 0, tw, th};
  if (src.w <= 0 || src.h <= 0 || src.w > 0xffff || src.h > 0xffff) return false;
  if (full.w <= 0 || full.h <= 0 || full.w > 0xffff || full.h > 0xffff || tw > 0xffff || th > 0xffff) return false;
  const int x0 = std::max(0, full.x), y0 = std::max(0, full.y);
  const int x1 = std::min(vw, full.x + full.w), y1 = std::min(vh, full.y + full.h);
  if (x1 <= x0 || y1 <= y0) return true;  // nothing of it shows

  const SDL_Surface* pixels = SourcePixels(t);
  if (!pixels) return false;
  if (!scratch_ || scratchW_ != vw || scratchH_ != vh) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, vw, vh);
    scratchSrc_ = nullptr;
    scratchW_ = scratch_ ? vw : 0;
    scratchH_ = scratch_ ? vh : 0;
    if (!scratch_) return false;
  }
  scratchUsed_ = frame_;

  const SDL_Rect part{x0, y0, x1 - x0, y1 - y0}, from{0, 0, part.w, part.h};
  // Still there from the last draw: a backdrop while the camera holds still.
  const bool held = scratchSrc_ == t && SDL_RectEquals(&scratchFrom_, &src) && SDL_RectEquals(&scratchFull_, &full) &&
                    SDL_RectEquals(&scratchPart_, &part);
  if (!held) {
    if (!ScaleIntoScratch(pixels, src, full, part)) return false;
    scratchSrc_ = t;
    scratchFrom_ = src;
    scratchFull_ = full;
    scratchPart_ = part;
  }

  Uint8 r, g, b, a;
  SDL_BlendMode blend;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  SDL_GetTextureBlendMode(t, &blend);
  SDL_SetTextureColorMod(scratch_, r, g, b);
  SDL_SetTextureAlphaMod(scratch_, a);
  SDL_SetTextureBlendMode(scratch_, blend);
  SDL_RenderCopy(r_, scratch_, &from, &part);
  return true;
}

// The part `part` of `src` of `s` scaled into `full`, into the scratch's top left.
bool TurnedCache::ScaleIntoScratch(const SDL_Surface* s, const SDL_Rect& src, const SDL_Rect& full,
                                   const SDL_Rect& part) {
  const SDL_Rect from{0, 0, part.w, part.h};
  void* out;
  int pitch;
  if (SDL_LockTexture(scratch_, &from, &out, &pitch) != 0) return false;
  const Uint32 incx = (static_cast<Uint32>(src.w) << 16) / static_cast<Uint32>(full.w);
  const Uint32 incy = (static_cast<Uint32>(src.h) << 16) / static_cast<Uint32>(full.h);
  columns_.resize(static_cast<size_t>(part.w));
  for (int x = 0; x < part.w; ++x)
    columns_[static_cast<size_t>(x)] =
        src.x + static_cast<int>((incx / 2 + static_cast<Uint32>(part.x - full.x + x) * incx) >> 16);
  int lastRow = -1;
  for (int y = 0; y < part.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<ptrdiff_t>(y) * pitch);
    const int sy = src.y + static_cast<int>((incy / 2 + static_cast<Uint32>(part.y - full.y + y) * incy) >> 16);
    if (sy == lastRow) {  // scaled up: the row above again
      std::copy_n(reinterpret_cast<const Uint32*>(reinterpret_cast<Uint8*>(row) - pitch), part.w, row);
      continue;
    }
    lastRow = sy;
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + sy * s->pitch);
    for (int x = 0; x < part.w; ++x) row[x] = in[columns_[static_cast<size_t>(x)]];
  }
  SDL_UnlockTexture(scratch_);
  return true;
}

// Bytes of a held copy: one form reserved from the start, both while it has both.
size_t TurnedCache::HeldBytes(const Held& h) {
  return static_cast<size_t>(h.clip.w) * h.clip.h * 4 * (h.copy && !h.pixels.empty() ? 2 : 1);
}

// SDL blends a picture it scales inside the target one pixel at a time
// through its general blitter: BlendTinted's pixels, from the copy scaled
// once. One reaching past the edges it scales into a temporary picture and
// copies that, as the held texture is copied. A plain 1:1 copy, neither
// tinted nor faded, it blends with other rounding: without a target to blend
// into, such a draw is left to SDL.
bool TurnedCache::DrawHeld(SDL_Texture* t, Held& h, int vw, int vh) {
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  SDL_GetTextureBlendMode(t, &blend);
  const SDL_Rect& c = h.clip;
  const bool inside = h.whole && c.x >= 0 && c.y >= 0 && c.x + c.w <= vw && c.y + c.h <= vh;
  const bool blended = blend == SDL_BLENDMODE_BLEND;
  if (!target_ && inside && blended && (r & g & b & a) == 0xff) return false;
  if (target_ && inside && blended) {
    if (h.pixels.empty() && h.copy) {
      h.pixels.resize(static_cast<size_t>(c.w) * c.h);
      if (ReadTarget(r_, h.copy, h.pixels.data(), c.w * 4)) {
        SDL_DestroyTexture(h.copy);
        h.copy = nullptr;
      } else {
        h.pixels.clear();
      }
    }
    if (!h.pixels.empty() && SDL_RenderFlush(r_) == 0) {
      BlendTinted(h.pixels.data(), c.w, c.w, c.h, target_, c.x, c.y, r, g, b, a);
      return true;
    }
  }
  if (!h.copy && !h.pixels.empty()) {
    h.copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.w, c.h);
    if (!h.copy) return false;
    SDL_UpdateTexture(h.copy, nullptr, h.pixels.data(), c.w * 4);
    heldBytes_ += static_cast<size_t>(c.w) * c.h * 4;
  }
  if (!h.copy) return false;
  SDL_SetTextureColorMod(h.copy, r, g, b);
  SDL_SetTextureAlphaMod(h.copy, a);
  if (blended && a == 0xff) {
    // Not faded (a house reaching past the edge): its opaque body copied,
    // only its rim blended.
    if (!h.measured) {
      h.measured = true;
      const Uint32* px = h.pixels.data();
      if (h.pixels.empty()) {
        readBack_.resize(static_cast<size_t>(c.w) * c.h);
        px = ReadTarget(r_, h.copy, readBack_.data(), c.w * 4) ? readBack_.data() : nullptr;
      }
      SDL_Surface* s = px ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(px), c.w, c.h, 32, c.w * 4,
                                                               SDL_PIXELFORMAT_ARGB8888)
                          : nullptr;
      if (s) h.cover = Measure(s);
      else h.cover.cover = SDL_Rect{0, 0, c.w, c.h};  // unmeasured: blended whole
      SDL_FreeSurface(s);
    }
    CopySplit(r_, h.copy, h.cover, c.x, c.y);
    return true;
  }
  SDL_SetTextureBlendMode(h.copy, blend);
  return SDL_RenderCopy(r_, h.copy, nullptr, &h.clip) == 0;
}

void TurnedCache::DrawScaled(SDL_Texture* t, const SDL_FRect& d, int vw, int vh) {
  constexpr size_t kHeldBytes = size_t{16} << 20;
  // Copies are scaled as SDL scales a picture drawn to the nearest pixel; one
  // scaled smoothly is left to SDL.
  SDL_ScaleMode mode;
  if (SDL_GetTextureScaleMode(t, &mode) != 0 || mode != SDL_ScaleModeNearest) {
    SDL_RenderCopyF(r_, t, nullptr, &d);
    return;
  }
  // Up to about a screen's worth, the whole picture at its drawn size is kept,
  // so it serves while the camera pans; a larger one is scaled where it shows.
  // Both on the whole pixels the renderer puts a scaled draw on.
  const int iw = static_cast<int>(d.w), ih = static_cast<int>(d.h);
  const bool whole = static_cast<size_t>(iw) * ih * 4 <= static_cast<size_t>(vw) * vh * 4 + (size_t{1} << 20);
  if (!whole && DrawVisiblePart(t, nullptr, SDL_Rect{static_cast<int>(d.x), static_cast<int>(d.y), iw, ih}, vw, vh)) return;
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) {
    return h.src == t && h.d.w == d.w && h.d.h == d.h && (whole || (h.d.x == d.x && h.d.y == d.y));
  });
  if (it != held_.end()) {
    it->used = frame_;
    if (whole) it->clip = SDL_Rect{static_cast<int>(d.x), static_cast<int>(d.y), iw, ih};
    if ((it->copy || !it->pixels.empty() || (it->born < frame_ && MakeHeld(*it))) && DrawHeld(t, *it, vw, vh))
      return;
  } else if (held_.size() < kMaxHeld) {
    SDL_Rect clip{static_cast<int>(d.x), static_cast<int>(d.y), iw, ih};
    if (!whole) {
      const int x0 = std::max(0, static_cast<int>(std::floor(d.x)));
      const int y0 = std::max(0, static_cast<int>(std::floor(d.y)));
      clip = SDL_Rect{x0, y0, std::min(vw, static_cast<int>(std::ceil(d.x + d.w))) - x0,
                      std::min(vh, static_cast<int>(std::ceil(d.y + d.h))) - y0};
    }
    const size_t bytes = static_cast<size_t>(std::max(clip.w, 0)) * std::max(clip.h, 0) * 4;
    if (clip.w > 0 && clip.h > 0 && heldBytes_ + bytes <= kHeldBytes) {
      Held h;
      h.src = t;
      h.d = d;
      h.clip = clip;
      h.whole = whole;
      h.born = h.used = frame_;
      held_.push_back(std::move(h));
      heldBytes_ += bytes;
    }
  }
  if (!DrawPastEdges(t, nullptr, d, vw, vh)) SDL_RenderCopyF(r_, t, nullptr, &d);
}

void TurnedCache::Clear() {
  for (Source& s : sources_) SDL_FreeSurface(s.pixels);
  sources_.clear();
  if (scratch_) SDL_DestroyTexture(scratch_);
  scratch_ = nullptr;
  scratchSrc_ = nullptr;
  scratchW_ = scratchH_ = 0;
  if (plain_) SDL_DestroyTexture(plain_);
  plain_ = nullptr;
  plainW_ = plainH_ = 0;
  for (Held& h : held_)
    if (h.copy) SDL_DestroyTexture(h.copy);
  held_.clear();
  heldBytes_ = 0;
  for (auto& [k, e] : entries_)
    if (e.copy) SDL_DestroyTexture(e.copy);
  entries_.clear();
  waiting_.fill(Key{});
  smallBytes_ = 0;
  large_ = 0;
}

void TurnedCache::EndFrame() {
  for (auto it = entries_.begin(); large_ > 0 && it != entries_.end();) {
    Entry& e = it->second;
    if (!e.small && e.used != frame_) {
      if (e.copy) SDL_DestroyTexture(e.copy);
      --large_;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [&](const Held& h) {
                               if (h.used == frame_) return false;
                               heldBytes_ -= HeldBytes(h);
                               if (h.copy) SDL_DestroyTexture(h.copy);
                               return true;
                             }),
              held_.end());
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [&](const Source& s) {
                                  // Kept a second: a sprite that turns in steps draws
                                  // from its kept copies between them, and reading the
                                  // picture back again at each step allocated.
                                  // A small picture's stays with the scene: a turn step
                                  // first drawn later read it back again.
                                  if (frame_ - s.used <= kSourceFrames ||
                                      static_cast<size_t>(s.pixels->pitch) * s.pixels->h <= kKeptSourceBytes)
                                    return false;
                                  SDL_FreeSurface(s.pixels);
                                  return true;
                                }),
                 sources_.end());
  // Kept a while too: a picture drifting past the edge and back, or one of
  // two pieces of a wrapped picture, made it again each time.
  if (scratch_ && frame_ - scratchUsed_ > kSourceFrames) {
    SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchSrc_ = nullptr;
    scratchW_ = scratchH_ = 0;
  }
  ++frame_;
}

}  // namespace host
