#include "host/platform/sdl/turned_cache.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// Pictures up to this many pixels keep their turned copies across frames.
constexpr int kSmallArea = 160 * 160;
// Large copies are kept only while on screen; past this many, sprites are
// drawn turned directly.
constexpr size_t kMaxLarge = 256;
// A small copy not drawn for this many frames may make room for another
// (longer than a spinning wheel takes to come round).
constexpr uint64_t kStaleFrames = 120;

// The turn step, in half degrees, for a small picture: an edge moves by
// about two pixels from one step to the next.
int StepOf(int w, int h) { return std::clamp(480 / std::max({w, h, 1}), 2, 8); }

void CopySize(int w, int h, int turn, int& cw, int& ch) {
  const double rad = turn * 0.5 * M_PI / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  const int margin = turn == 0 ? 0 : 2;  // a flip alone stays on whole pixels
  cw = static_cast<int>(std::ceil(w * c + h * s - 1e-6)) + margin;
  ch = static_cast<int>(std::ceil(w * s + h * c - 1e-6)) + margin;
}
}  // namespace

TurnedCache::TurnedCache(SDL_Renderer* r, size_t capBytes) : r_(r), cap_(capBytes) {}

TurnedCache::~TurnedCache() { Clear(); }

bool TurnedCache::MakeCopy(const Key& k, Entry& e) {
  CopySize(k.w, k.h, k.turn, e.cw, e.ch);
  e.copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e.cw, e.ch);
  if (!e.copy) return false;
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  Uint8 cr, cg, cb, ca, dr, dg, db, da;
  SDL_BlendMode blend, drawBlend;
  SDL_GetTextureColorMod(k.src, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(k.src, &ca);
  SDL_GetTextureBlendMode(k.src, &blend);
  SDL_GetRenderDrawColor(r_, &dr, &dg, &db, &da);
  SDL_GetRenderDrawBlendMode(r_, &drawBlend);
  SDL_SetRenderTarget(r_, e.copy);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
  SDL_RenderClear(r_);
  // The picture's own colours and alpha, copied as they are: tint and fade
  // are put on when the copy is drawn.
  SDL_SetTextureColorMod(k.src, 255, 255, 255);
  SDL_SetTextureAlphaMod(k.src, 255);
  SDL_SetTextureBlendMode(k.src, SDL_BLENDMODE_NONE);
  SDL_FRect d{(e.cw - k.w) * 0.5f, (e.ch - k.h) * 0.5f, static_cast<float>(k.w), static_cast<float>(k.h)};
  SDL_RenderCopyExF(r_, k.src, nullptr, &d, k.turn * 0.5, nullptr, static_cast<SDL_RendererFlip>(k.flip));
  SDL_SetTextureColorMod(k.src, cr, cg, cb);
  SDL_SetTextureAlphaMod(k.src, ca);
  SDL_SetTextureBlendMode(k.src, blend);
  SDL_SetRenderTarget(r_, target);
  SDL_SetRenderDrawColor(r_, dr, dg, db, da);
  SDL_SetRenderDrawBlendMode(r_, drawBlend);
  SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
  return true;
}

void TurnedCache::DrawCopy(SDL_Texture* t, const Entry& e, float cx, float cy) {
  Uint8 r, g, b, a;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  SDL_SetTextureColorMod(e.copy, r, g, b);
  SDL_SetTextureAlphaMod(e.copy, a);
  // On whole pixels, so the copy is blended without scaling.
  SDL_Rect d{static_cast<int>(std::lround(cx - e.cw * 0.5f)), static_cast<int>(std::lround(cy - e.ch * 0.5f)), e.cw,
             e.ch};
  SDL_RenderCopy(r_, e.copy, nullptr, &d);
}

bool TurnedCache::MakeRoom(size_t bytes) {
  if (swept_ == frame_) return false;  // once a frame at most: the sweep visits every copy
  swept_ = frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (e.small && e.used + kStaleFrames < frame_) {
      SDL_DestroyTexture(e.copy);
      smallBytes_ -= static_cast<size_t>(e.cw) * e.ch * 4;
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
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    e.used = frame_;
    if (e.copy || (e.born < frame_ && MakeCopy(key, e))) return DrawCopy(t, e, cx, cy);
  } else if (small) {
    int cw, ch;
    CopySize(iw, ih, turn, cw, ch);
    const size_t bytes = static_cast<size_t>(cw) * ch * 4;
    if (smallBytes_ + bytes <= cap_ || MakeRoom(bytes)) {
      Entry e;
      e.small = true;
      e.born = e.used = frame_;
      if (MakeCopy(key, e)) {
        smallBytes_ += static_cast<size_t>(e.cw) * e.ch * 4;
        DrawCopy(t, entries_.emplace(key, e).first->second, cx, cy);
        return;
      }
    }
  } else if (large_ < kMaxLarge) {
    Entry e;
    e.born = e.used = frame_;
    entries_.emplace(key, e);
    ++large_;
  }
  SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
  SDL_RenderCopyExF(r_, t, nullptr, &d, angle, nullptr, flip);
}

void TurnedCache::Clear() {
  for (auto& [k, e] : entries_)
    if (e.copy) SDL_DestroyTexture(e.copy);
  entries_.clear();
  smallBytes_ = 0;
  large_ = 0;
}

void TurnedCache::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (!e.small && e.used != frame_) {
      if (e.copy) SDL_DestroyTexture(e.copy);
      --large_;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
}

}  // namespace host
