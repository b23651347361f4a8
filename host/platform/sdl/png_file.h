#pragma once
// PNG files to and from ARGB8888 surfaces. On the desktop libpng does it
// alone: SDL_image would map its other formats' libraries into every window,
// about 0.7 MB resident for pictures the game never has. The browser build
// keeps SDL_image's built-in reader.
#include <SDL2/SDL.h>

#include <string>

namespace host {

struct PngRead {
  SDL_Surface* pixels = nullptr;  // ARGB8888, owned by the caller; null when it failed
  bool hasAlpha = false;          // the file holds alpha (a channel or a transparent colour)
  bool missing = false;           // no file there at all
  std::string error;              // else why it cannot be read
};
PngRead ReadPng(const std::string& path);

// Writes an ARGB8888 surface; an empty string when it was written, else why not.
std::string WritePng(SDL_Surface* s, const std::string& path);

// Anything the reader needs set up once; an empty string when it is ready.
const std::string& InitPng();

}  // namespace host
