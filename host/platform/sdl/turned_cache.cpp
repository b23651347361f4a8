#include "host/platform/sdl/turned_cache.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// More than a screen shows; past it, sprites are drawn turned directly.
constexpr size_t kMaxEntries = 256;
}  // namespace

TurnedCache::TurnedCache(SDL_Renderer* r) : r_(r) { entries_.reserve(kMaxEntries); }

TurnedCache::~TurnedCache() {
  for (Entry& e : entries_)
    if (e.copy) SDL_DestroyTexture(e.copy);
}

bool TurnedCache::MakeCopy(Entry& e) {
  const double rad = e.turn * 0.5 * M_PI / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  e.cw = static_cast<int>(std::ceil(e.w * c + e.h * s)) + 2;
  e.ch = static_cast<int>(std::ceil(e.w * s + e.h * c)) + 2;
  e.copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e.cw, e.ch);
  if (!e.copy) return false;
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  Uint8 cr, cg, cb, ca, dr, dg, db, da;
  SDL_BlendMode blend, drawBlend;
  SDL_GetTextureColorMod(e.src, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(e.src, &ca);
  SDL_GetTextureBlendMode(e.src, &blend);
  SDL_GetRenderDrawColor(r_, &dr, &dg, &db, &da);
  SDL_GetRenderDrawBlendMode(r_, &drawBlend);
  SDL_SetRenderTarget(r_, e.copy);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
  SDL_RenderClear(r_);
  // The picture's own colours and alpha, copied as they are: tint and fade
  // are put on when the copy is drawn.
  SDL_SetTextureColorMod(e.src, 255, 255, 255);
  SDL_SetTextureAlphaMod(e.src, 255);
  SDL_SetTextureBlendMode(e.src, SDL_BLENDMODE_NONE);
  SDL_FRect d{(e.cw - e.w) * 0.5f, (e.ch - e.h) * 0.5f, static_cast<float>(e.w), static_cast<float>(e.h)};
  SDL_RenderCopyExF(r_, e.src, nullptr, &d, e.turn * 0.5, nullptr, static_cast<SDL_RendererFlip>(e.flip));
  SDL_SetTextureColorMod(e.src, cr, cg, cb);
  SDL_SetTextureAlphaMod(e.src, ca);
  SDL_SetTextureBlendMode(e.src, blend);
  SDL_SetRenderTarget(r_, target);
  SDL_SetRenderDrawColor(r_, dr, dg, db, da);
  SDL_SetRenderDrawBlendMode(r_, drawBlend);
  SDL_SetTextureBlendMode(e.copy, SDL_BLENDMODE_BLEND);
  return true;
}

void TurnedCache::Draw(SDL_Texture* t, float cx, float cy, float w, float h, float angle, SDL_RendererFlip flip) {
  const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
  const int turn = static_cast<int>(std::lround(std::remainder(angle, 360.0f) * 2));
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.src == t && e.w == iw && e.h == ih && e.turn == turn && e.flip == flip;
  });
  if (it != entries_.end() && it->born < frame_) {
    it->used = frame_;
    if (it->copy || MakeCopy(*it)) {
      Uint8 r, g, b, a;
      SDL_GetTextureColorMod(t, &r, &g, &b);
      SDL_GetTextureAlphaMod(t, &a);
      SDL_SetTextureColorMod(it->copy, r, g, b);
      SDL_SetTextureAlphaMod(it->copy, a);
      SDL_FRect d{cx - it->cw * 0.5f, cy - it->ch * 0.5f, static_cast<float>(it->cw), static_cast<float>(it->ch)};
      SDL_RenderCopyF(r_, it->copy, nullptr, &d);
      return;
    }
  } else if (it == entries_.end() && entries_.size() < kMaxEntries) {
    entries_.push_back({t, iw, ih, turn, flip});
    entries_.back().born = entries_.back().used = frame_;
  }
  SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
  SDL_RenderCopyExF(r_, t, nullptr, &d, angle, nullptr, flip);
}

void TurnedCache::Clear() {
  for (Entry& e : entries_)
    if (e.copy) SDL_DestroyTexture(e.copy);
  entries_.clear();
}

void TurnedCache::EndFrame() {
  auto gone = [&](const Entry& e) {
    if (e.used == frame_) return false;
    if (e.copy) SDL_DestroyTexture(e.copy);
    return true;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), gone), entries_.end());
  ++frame_;
}

}  // namespace host
