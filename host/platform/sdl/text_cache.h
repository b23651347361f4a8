#pragma once
// Rendered text, kept as white textures and tinted when drawn, so a colour or
// alpha tween never re-renders. Entries unused for a while are dropped. The
// text library is loaded when first needed (late_library.h): without it, text
// is not drawn and the game goes on.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct TtfLibrary;

class TextCache {
 public:
  enum Align { Left = TTF_WRAPPED_ALIGN_LEFT, Center = TTF_WRAPPED_ALIGN_CENTER, Right = TTF_WRAPPED_ALIGN_RIGHT };
  struct Rendered {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };

  TextCache(SDL_Renderer* r, std::string fontFile);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Loads the text library now, if it is not yet: for a scene that shows
  // text, before its first frame is drawn. False when it is missing.
  bool Prepare();
  // `text` with a line height of `px` pixels, wrapped at `wrapPx` (0: only at
  // line breaks). Null texture when the text is empty or cannot be rendered.
  Rendered Get(const std::string& text, int px, int wrapPx, Align align);
  // Call once per drawn frame: ages entries and drops the stale ones.
  void EndFrame();
  size_t size() const { return entries_.size(); }

  static constexpr size_t kSoftLimit = 256;   // above this, stale entries go
  static constexpr uint64_t kStaleFrames = 120;

 private:
  struct Entry {
    size_t hash;
    std::string text;
    int px, wrap;
    Align align;
    Rendered r;
    uint64_t used;
  };
  struct Font {
    int px;
    TTF_Font* f;
  };
  TTF_Font* FontFor(int px, bool fallback = false);
  // True when the main font has a glyph for every character of `text`.
  bool Covers(TTF_Font* f, const std::string& text) const;

  SDL_Renderer* renderer_;
  const TtfLibrary* ttf_ = nullptr;
  bool ttfTried_ = false;
  std::string fontFile_;
  bool fontFailed_ = false, fallbackFailed_ = false;
  std::vector<Font> fonts_, fallbacks_;
  std::vector<Entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace host
