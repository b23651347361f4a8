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

  explicit Shapes(SDL_Renderer* r);
  ~Shapes();
  Shapes(const Shapes&) = delete;
  Shapes& operator=(const Shapes&) = delete;
};

}  // namespace host
