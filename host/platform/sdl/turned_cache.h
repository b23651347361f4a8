#pragma once
// Turned copies of pictures for a renderer whose turned draws are slow (the
// software one makes, turns and frees a temporary picture for each).
//
// Small pictures (wheels, sails, pinwheels, particles) mostly keep turning:
// their turn is rounded to a step of a degree or more, small enough that an
// edge moves by about a pixel, and each turned copy is kept across frames
// while a memory cap allows, so a sprite that spins comes round to copies it
// already has. Copies not drawn for a while make room for new ones; with no
// room, a sprite is drawn turned directly, as before.
//
// A larger picture drawn at the same turn, size and flip in two frames
// running gets a copy turned once, drawn from then on as a plain blended
// copy; it is dropped at the end of the first frame that does not draw it.
#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define BRICKLING_POOLED_COPIES 1
#else
#define BRICKLING_POOLED_COPIES 0  // the browser build's C++ library has no pools
#endif
#include <unordered_map>
#include <vector>

#include "host/platform/sdl/coverage.h"

namespace host {

class TurnedCache {
 public:
  static constexpr size_t kDefaultCapBytes = size_t{24} << 20;
  explicit TurnedCache(SDL_Renderer* r, size_t capBytes = kDefaultCapBytes);
  ~TurnedCache();
  TurnedCache(const TurnedCache&) = delete;
  TurnedCache& operator=(const TurnedCache&) = delete;

  // Draws the whole of `t` centred on (cx, cy), w x h pixels, turned
  // clockwise by `angle` degrees, with t's tint and alpha.
  void Draw(SDL_Texture* t, float cx, float cy, float w, float h, float angle, SDL_RendererFlip flip);
  // Draws the whole of `t` scaled into `d` (not turned), clipped to a
  // view of vw x vh pixels. A scaled draw kept at one size for two frames
  // running (a stretched backdrop, a wall as the camera pans, a house shown
  // small) is drawn from then on from a kept copy at that size, blended
  // directly where the target allows. One larger than the view is scaled
  // only where it shows, each frame.
  void DrawScaled(SDL_Texture* t, const SDL_FRect& d, int vw, int vh);
  // Draws the part `src` of `t` scaled into `d` (not turned) in a view of
  // vw x vh pixels, where it reaches past the view's edges: only the part that
  // shows is scaled, the same pixels as SDL's draw, which scales the whole
  // into a temporary picture made and freed each time. False where the draw
  // is left to SDL (inside the view, 1:1, or scaled smoothly).
  bool DrawPastEdges(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& d, int vw, int vh);
  // Drops the large copies this frame did not draw.
  void EndFrame();
  // The surface the renderer draws into, where tinted or faded small copies
  // may be blended directly (the same pixels, faster); null: through SDL.
  void SetTarget(SDL_Surface* s) { target_ = s; }
  // Drops every copy (before the pictures they were made from go).
  void Clear();
  size_t Count() const { return entries_.size(); }
  // Pixel bytes of the kept copies of small pictures; at most the cap.
  size_t SmallBytes() const { return smallBytes_; }

 private:
  struct Key {
    SDL_Texture* src;
    int w, h, turn, flip;  // turn in half degrees
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t x = reinterpret_cast<uintptr_t>(k.src);
      for (int v : {k.w, k.h, k.turn, k.flip}) x = (x ^ static_cast<size_t>(v)) * 0x100000001b3ull;
      return x;
    }
  };
#if BRICKLING_POOLED_COPIES
  using Pool = std::pmr::unsynchronized_pool_resource;
  using Pixels = std::pmr::vector<Uint32>;
#else
  struct Pool {};
  using Pixels = std::vector<Uint32>;
#endif
  struct Entry {
    // Large: made on the second frame running. Small: of `shown` alone,
    // made from `pixels` when first drawn through SDL.
    SDL_Texture* copy = nullptr;
    bool made = false;
    bool copyIsShown = false;
    int cw = 0, ch = 0;
    SDL_Rect shown{};  // of the copy, round its pixels that are not transparent
    Pixels pixels;  // of `shown`, for blending directly (small copies)
    Coverage cover;  // of `shown` (large copies)
    uint64_t born = 0, used = 0;
    bool small = false;
#if BRICKLING_POOLED_COPIES
    explicit Entry(Pool* m) : pixels(m) {}
#else
    explicit Entry(Pool*) {}
#endif
  };
  bool MakeCopy(const Key& k, Entry& e);
  // The copy of k, cw x ch pixels, turned as SDL turns it; false where it
  // is left to SDL.
  bool TurnPixels(const Key& k, int cw, int ch, Uint32* out);
  void DrawCopy(SDL_Texture* t, Entry& e, float cx, float cy);
  // A small turn that keeps no copy, turned into a scratch copy: tinted or
  // faded, blended into the target; plain, drawn through DrawPlain. False
  // where it is left to SDL.
  bool DrawOnce(const Key& k, float cx, float cy);
  // Draws w x h pixels (`pitch` a row), neither tinted nor faded, blended
  // 1:1 at (x, y) by SDL, with its own rounding, from one kept texture (a
  // texture made for each such copy, or SDL's turned draw, allocated in the
  // frame that drew it).
  bool DrawPlain(const Uint32* pixels, int pitch, int w, int h, int x, int y);
  // Makes room for `bytes` more of small copies by dropping those not drawn
  // lately; false when there is none to drop.
  bool MakeRoom(size_t bytes);

  struct Held {
    SDL_Texture* src = nullptr;
    SDL_FRect d{};
    SDL_Rect clip{};  // where the copy goes
    bool whole = true;  // the copy is the whole picture, not only its visible part
    SDL_Texture* copy = nullptr;
    // The copy's pixels, for blending straight into the target; the texture
    // is then made only for a draw that cannot be blended so.
    std::vector<Uint32> pixels;
    uint64_t born = 0, used = 0;
    Coverage cover;  // of the copy, once drawn through SDL
    bool measured = false;
  };
  bool MakeHeld(Held& h);
  bool DrawHeld(SDL_Texture* t, Held& h, int vw, int vh);
  static size_t HeldBytes(const Held& h);
  static constexpr size_t kMaxHeld = 64;
  std::vector<Held> held_;
  size_t heldBytes_ = 0;

  // A picture turned here for a small copy, or scaled past the view's edges
  // (where it shows, into `scratch_`), from a copy of its pixels read back once.
  struct Source {
    SDL_Texture* src;
    SDL_Surface* pixels;
    uint64_t used;
  };
  // The pixels of `t`, read back once while drawn from lately.
  const SDL_Surface* SourcePixels(SDL_Texture* t);
  // `srcRect`: the part of t's pixels drawn into `full` (null: all of them).
  bool DrawVisiblePart(SDL_Texture* t, const SDL_Rect* srcRect, const SDL_Rect& full, int vw, int vh);
  bool ScaleIntoScratch(const SDL_Surface* s, const SDL_Rect& src, const SDL_Rect& full, const SDL_Rect& part);
  std::vector<Source> sources_;
  static constexpr uint64_t kSourceFrames = 60;  // a larger source not drawn from for longer goes
  static constexpr size_t kKeptSourceBytes = size_t{256} << 10;  // a source up to this stays until Clear
  SDL_Texture* plain_ = nullptr;  // DrawPlain's, as large as the largest drawn yet
  int plainW_ = 0, plainH_ = 0;
  SDL_Texture* scratch_ = nullptr;
  int scratchW_ = 0, scratchH_ = 0;
  uint64_t scratchUsed_ = 0;
  SDL_Texture* scratchSrc_ = nullptr;  // what the scratch holds: scratchFrom_ scaled into scratchFull_,
  SDL_Rect scratchFrom_{}, scratchFull_{}, scratchPart_{};  // the part of it in view
  std::vector<int> columns_;  // the source column of each visible one
  std::vector<Uint32> turnCols_, turnRows_;  // TurnPixels' source columns and row offsets
  std::vector<Uint32> readBack_;
  SDL_Surface* target_ = nullptr;

  SDL_Renderer* r_;
  size_t cap_;
  size_t smallBytes_ = 0;
  size_t large_ = 0;
  // The copies' records and pixels come from a pool that keeps what they
  // free: a cache filling with a burst's turns (every size a particle has,
  // at every step) takes blocks from a few chunks rather than allocating
  // each frame. Blocks up to a small picture's turned copy; the pool's
  // chunks come from one reservation of the cap's size, taken when the cache
  // is made (pages the copies never use are never touched), so a cache
  // filling takes no more memory from the system in a frame.
#if BRICKLING_POOLED_COPIES
  std::pmr::monotonic_buffer_resource chunks_{cap_};
  Pool pool_{std::pmr::pool_options{0, size_t{256} << 10}, &chunks_};
  std::pmr::unordered_map<Key, Entry, KeyHash> entries_{&pool_};
#else
  Pool pool_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
#endif
  std::array<Key, 256> waiting_{};  // larger small turns drawn once lately
  size_t waitingNext_ = 0;
  uint64_t frame_ = 1;
  uint64_t swept_ = 0;  // the last frame MakeRoom looked for old copies
};

}  // namespace host
