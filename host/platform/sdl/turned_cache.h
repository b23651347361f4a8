#pragma once
// Turned copies of pictures for a renderer whose turned draws are slow (the
// software one makes, turns and frees a temporary picture for each). A sprite
// drawn at the same turn, size and flip in two frames running gets a copy
// turned once, drawn from then on as a plain blended copy; one that keeps
// turning is drawn turned each frame, as before. Copies not drawn in a frame
// are dropped at its end, so only what is on screen is kept.
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace host {

class TurnedCache {
 public:
  explicit TurnedCache(SDL_Renderer* r);
  ~TurnedCache();
  TurnedCache(const TurnedCache&) = delete;
  TurnedCache& operator=(const TurnedCache&) = delete;

  // Draws the whole of `t` centred on (cx, cy), w x h pixels, turned
  // clockwise by `angle` degrees, with t's tint and alpha.
  void Draw(SDL_Texture* t, float cx, float cy, float w, float h, float angle, SDL_RendererFlip flip);
  // Drops the copies this frame did not draw.
  void EndFrame();
  // Drops every copy (before the pictures they were made from go).
  void Clear();
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    SDL_Texture* src;
    int w, h, turn, flip;  // turn in half degrees
    SDL_Texture* copy = nullptr;  // made on the second frame running
    int cw = 0, ch = 0;
    uint64_t born = 0, used = 0;
  };
  bool MakeCopy(Entry& e);

  SDL_Renderer* r_;
  std::vector<Entry> entries_;
  uint64_t frame_ = 1;
};

}  // namespace host
