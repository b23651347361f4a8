#include "host/platform/sdl/text_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "host/core/boundary.h"

namespace host {

TextCache::TextCache(SDL_Renderer* r, std::string fontFile) : renderer_(r), fontFile_(std::move(fontFile)) {
  entries_.reserve(64);
}

TextCache::~TextCache() {
  for (Entry& e : entries_) SDL_DestroyTexture(e.r.tex);
  for (Font& f : fonts_) TTF_CloseFont(f.f);
}

TTF_Font* TextCache::FontFor(int px) {
  for (Font& f : fonts_)
    if (f.px == px) return f.f;
  if (fontFailed_) return nullptr;
  TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), px);
  if (!f) {
    fontFailed_ = true;  // one diagnostic, then text stays blank
    Diag("font " + fontFile_ + " cannot be opened (" + TTF_GetError() + "); text is not drawn");
    return nullptr;
  }
  // The point size that gives a line height of px pixels.
  int h = TTF_FontHeight(f);
  if (h > 0 && h != px) TTF_SetFontSize(f, std::max(1, static_cast<int>(std::lround(double(px) * px / h))));
  fonts_.push_back({px, f});
  return f;
}

TextCache::Rendered TextCache::Get(const std::string& text, int px, int wrapPx, Align align) {
  if (text.empty() || px <= 0) return {};
  size_t hash = std::hash<std::string_view>{}(text);
  for (Entry& e : entries_)
    if (e.hash == hash && e.px == px && e.wrap == wrapPx && e.align == align && e.text == text) {
      e.used = frame_;
      return e.r;
    }
  TTF_Font* f = FontFor(std::min(px, 1024));
  if (!f) return {};
  TTF_SetFontWrappedAlign(f, align);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, wrapPx)));
  Rendered r;
  if (s) {
    r.tex = SDL_CreateTextureFromSurface(renderer_, s);
    r.w = s->w;
    r.h = s->h;
    SDL_FreeSurface(s);
    if (r.tex) SDL_SetTextureBlendMode(r.tex, SDL_BLENDMODE_BLEND);
  }
  // A failed render is remembered too, so it is not retried every frame.
  entries_.push_back({hash, text, px, wrapPx, align, r, frame_});
  return r;
}

void TextCache::EndFrame() {
  ++frame_;
  if (entries_.size() <= kSoftLimit) return;
  auto stale = [&](const Entry& e) { return frame_ - e.used > kStaleFrames; };
  for (Entry& e : entries_)
    if (stale(e)) SDL_DestroyTexture(e.r.tex);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), stale), entries_.end());
}

}  // namespace host
