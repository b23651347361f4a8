#include "host/platform/sdl/text_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "host/core/boundary.h"
#include "host/platform/sdl/late_library.h"

namespace host {

// SDL2_ttf and its font libraries: the menu shows no text, so the window's
// first frame neither waits for them nor maps them.
#define BRICKLING_TTF_FUNCTIONS(X)                                                                      \
  X(Init) X(OpenFont) X(CloseFont) X(FontHeight) X(SetFontSize) X(GlyphIsProvided32) X(SetFontWrappedAlign) \
  X(RenderUTF8_Blended_Wrapped)

struct TtfLibrary {
#define BRICKLING_TTF_FIELD(name) decltype(&TTF_##name) name = nullptr;
  BRICKLING_TTF_FUNCTIONS(BRICKLING_TTF_FIELD)
#undef BRICKLING_TTF_FIELD
};

namespace {

// Loaded and started once per process, never shut down; null (with one
// diagnostic for the process) when the library is missing or will not start.
const TtfLibrary* Ttf() {
  static TtfLibrary l;
  static const bool ok = [] {
#define BRICKLING_TTF_BIND(name) BRICKLING_LATE(l, TTF_, name),
    std::string e = OpenLateLibrary("libSDL2_ttf-2.0.so.0", "the text library", {BRICKLING_TTF_FUNCTIONS(BRICKLING_TTF_BIND)});
#undef BRICKLING_TTF_BIND
    if (e.empty() && l.Init() != 0) e = std::string("the text library does not start: ") + TTF_GetError();
    if (!e.empty()) Diag(e + "; text is not drawn");
    return e.empty();
  }();
  return ok ? &l : nullptr;
}

// For the few letters the rounded font lacks (Turkish g with breve, dotted
// capital I): a whole text that needs one is drawn in this font instead.
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

TextCache::TextCache(SDL_Renderer* r, std::string fontFile) : renderer_(r), fontFile_(std::move(fontFile)) {
  entries_.reserve(64);
}

TextCache::~TextCache() {
  for (Entry& e : entries_) SDL_DestroyTexture(e.r.tex);
  for (Font& f : fonts_) ttf_->CloseFont(f.f);  // fonts only ever come from ttf_
  for (Font& f : fallbacks_) ttf_->CloseFont(f.f);
}

bool TextCache::Prepare() {
  if (!ttfTried_) {
    ttfTried_ = true;
    ttf_ = Ttf();
  }
  return ttf_ != nullptr;
}

bool TextCache::Covers(TTF_Font* f, const std::string& text) const {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    Uint32 cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) cp = c & (0x3F >> extra);
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) cp = cp << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    if (cp >= 0x20 && !ttf_->GlyphIsProvided32(f, cp)) return false;
  }
  return true;
}

TTF_Font* TextCache::FontFor(int px, bool fallback) {
  std::vector<Font>& fonts = fallback ? fallbacks_ : fonts_;
  for (Font& f : fonts)
    if (f.px == px) return f.f;
  bool& failed = fallback ? fallbackFailed_ : fontFailed_;
  if (failed) return nullptr;
  const std::string file = fallback ? kFallbackFont : fontFile_;
  TTF_Font* f = ttf_->OpenFont(file.c_str(), px);
  if (!f) {
    failed = true;  // one diagnostic, then text stays blank (or in the main font)
    Diag("font " + file + " cannot be opened (" + TTF_GetError() + ")" +
         (fallback ? "; letters the main font lacks are not drawn" : "; text is not drawn"));
    return nullptr;
  }
  // The point size that gives a line height of px pixels.
  int h = ttf_->FontHeight(f);
  if (h > 0 && h != px) ttf_->SetFontSize(f, std::max(1, static_cast<int>(std::lround(double(px) * px / h))));
  fonts.push_back({px, f});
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
  if (!Prepare()) return {};
  TTF_Font* f = FontFor(std::min(px, 1024));
  if (!f) return {};
  if (!Covers(f, text))
    if (TTF_Font* fb = FontFor(std::min(px, 1024), true)) f = fb;
  ttf_->SetFontWrappedAlign(f, align);
  SDL_Surface* s = ttf_->RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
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
