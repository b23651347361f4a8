#pragma once
// Small white textures made in code: a disc for rounded bars and particles, a
// soft disc for smoke and glows, a square, a star. Tinted when drawn.
#include <SDL2/SDL.h>

namespace host {

struct Shapes {
  SDL_Texture* disc = nullptr;
  SDL_Texture* soft = nullptr;
  SDL_Texture* square = nullptr;
  SDL_Texture* star = nullptr;
  static constexpr int kSize = 64;  // disc and star textures are kSize x kSize

  enum Kind { kDisc, kSoft, kSquare, kStar };
  // The shape tinted and faded so, from one of four copies by whether it is
  // tinted and whether faded (the white, opaque one is the member above):
  // SDL's software renderer rebuilds, and allocates, a texture's blit each
  // time its tint or fade is switched on or off, as one texture drawn white
  // and coloured in turn was in every frame.
  SDL_Texture* Tinted(Kind k, Uint8 r, Uint8 g, Uint8 b, Uint8 a);

  // The textures, made from pixels worked out once a process (by Prepare).
  explicit Shapes(SDL_Renderer* r);
  ~Shapes();
  Shapes(const Shapes&) = delete;
  Shapes& operator=(const Shapes&) = delete;

  // Works the pixels out, some milliseconds of arithmetic, if no call has yet:
  // the window runtime calls it on a thread of its own while the window opens.
  // Safe from any thread; a renderer made meanwhile waits for it.
  static void Prepare();

 private:
  SDL_Renderer* r_;
  SDL_Texture* copies_[4][3] = {};  // by kind, then tinted, faded, both; made when first drawn
};

}  // namespace host
