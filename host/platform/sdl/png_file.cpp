/*
 * Decodes PNG files to 32-bit ARGB8888 and writes such surfaces back, with one of two sets of
 * functions chosen by `__EMSCRIPTEN__`. In the desktop set the row reader is the base: ReadPngRows
 * opens the file, DecodeRows drives libpng and hands rows to a PngRows, and ReadPng is the same
 * call with a PngRows that fills a surface. In the browser set it is the other way round: ReadPng
 * loads the whole picture and ReadPngRows replays its rows. In both, Begin comes before the first
 * Row, and a false from it ends the reading with no Row call.
 */
#include "host/platform/sdl/png_file.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#else
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace host {

std::string PictureTooLarge(const std::string& path, uint32_t w, uint32_t h) {
  // Both limits are inclusive: 8192 x 2048 is exactly 16 Mi pixels and passes, 8192 x 2049 does
  // not.
  if (w <= kMaxPictureSide && h <= kMaxPictureSide && uint64_t{w} * h <= kMaxPicturePixels) return "";
  return path + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than a picture may be (" +
         std::to_string(kMaxPictureSide) + " a side, " + std::to_string(kMaxPicturePixels >> 20) + " Mi pixels)";
}

bool PngHeaderSize(const std::string& path, uint32_t& w, uint32_t& h) {
  // Enough for the 8-byte signature, the first chunk's length (4) and type (4), then width at 16
  // and height at 20. A shorter file is turned down.
  unsigned char b[24];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool got = std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!got || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  // PNG numbers are big-endian: bytes 00 00 02 80 give 640 on any machine.
  auto be = [&](int at) { return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]; };
  w = be(16);
  h = be(20);
  return true;
}

bool SurfaceRows(const SDL_Surface* s, bool hasAlpha, PngRows& to, std::string& error) {
  if (!to.Begin(static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h), hasAlpha, error)) return false;
  for (int y = 0; y < s->h; ++y) to.Row(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch));
  return true;
}

#ifdef __EMSCRIPTEN__

PngRead ReadPng(const std::string& path) {
  PngRead r;
  // A header that cannot be read is no refusal here: IMG_Load still gets its try.
  if (uint32_t w = 0, h = 0; PngHeaderSize(path, w, h)) {
    r.error = PictureTooLarge(path, w, h);
    if (!r.error.empty()) return r;
  }
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    r.missing = true;
    return r;
  }
  // Asked of the loaded surface, since the converted one has an alpha channel in any case. A
  // palette counts as alpha whether or not an entry is transparent.
  r.hasAlpha = s->format->Amask != 0 || s->format->palette || SDL_HasColorKey(s);
  r.pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!r.pixels) r.error = SDL_GetError();
  return r;
}

PngRead ReadPngRows(const std::string& path, PngRows& to) {
  PngRead r = ReadPng(path);
  SDL_Surface* s = r.pixels;
  // The surface is freed below, so the result must not go on pointing at it.
  r.pixels = nullptr;
  if (s) SurfaceRows(s, r.hasAlpha, to, r.error);
  SDL_FreeSurface(s);
  return r;
}

std::string WritePng(SDL_Surface* s, const std::string& path) {
  return IMG_SavePNG(s, path.c_str()) == 0 ? "" : IMG_GetError();
}

const std::string& InitPng() {
  // Runs on the first call only; its outcome, a failure included, is what later calls return.
  static const std::string error = [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return std::string("SDL_image: ") + IMG_GetError();
    return std::string();
  }();
  return error;
}

#else

namespace {
// ARGB8888 is one 32-bit word a pixel: B, G, R, A in memory on a little-endian machine.
constexpr png_uint_32 kArgbBytes = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

struct PngError {
  char message[256] = "";
};

// libpng requires that an error handler does not return, hence the jump to DecodeRows' setjmp. The
// message is kept first, cut to 255 characters.
void OnPngError(png_structp png, png_const_charp what) {
  std::snprintf(static_cast<PngError*>(png_get_error_ptr(png))->message, sizeof(PngError::message), "%s", what);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing here has a destructor, and what
// outlives a jump (`buffer`, `r`) belongs to the caller.
bool DecodeRows(png_structp png, png_infop info, FILE* f, const std::string& path, PngRows& to, PngRead& r,
                png_bytep& buffer) {
  // A libpng error in a call below lands here a second time, and the function returns false with
  // the reason left in PngError.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
  r.error = PictureTooLarge(path, w, h);
  if (!r.error.empty()) return false;
  const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  r.hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
  // Whatever the file holds, 8-bit ARGB8888 words come out.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Stretched to the full range, not just widened: in a 1-bit picture 1 becomes 255.
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparentColour) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    // Without alpha in the file a fourth byte of 255 is added after the colour, so the pixels come
    // out opaque.
    if (!r.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
  } else {
    if (!r.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    else png_set_swap_alpha(png);
  }
  // Must come before png_read_update_info. It gives 7 for an interlaced picture and 1 otherwise.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = size_t{w} * 4;
  // The buffer and Row both count on four bytes a pixel, so any other row length stops here.
  if (png_get_rowbytes(png, info) != rowBytes) {
    r.error = "an unusual PNG layout";
    return false;
  }
  if (!to.Begin(w, h, r.hasAlpha, r.error)) return false;
  // An interlaced picture is whole only after its last pass: it is held whole.
  buffer = static_cast<png_bytep>(std::malloc(rowBytes * (passes > 1 ? h : 1)));
  if (!buffer) {
    r.error = "out of memory";
    return false;
  }
  if (passes > 1) {
    // Each pass goes over all rows again and adds its pixels to what earlier passes left in the
    // buffer, so rows are handed on only after the last.
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, buffer + y * rowBytes, nullptr);
    for (png_uint_32 y = 0; y < h; ++y) to.Row(reinterpret_cast<const Uint32*>(buffer + y * rowBytes));
  } else {
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, buffer, nullptr);
      to.Row(reinterpret_cast<const Uint32*>(buffer));
    }
  }
  // An error found this late still fails the read, though `to` has had every row by then.
  png_read_end(png, nullptr);
  return true;
}

// The rows into a surface of their own.
class IntoSurface final : public PngRows {
 public:
  SDL_Surface* s = nullptr;
  bool Begin(uint32_t w, uint32_t h, bool, std::string& error) override {
    s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) error = SDL_GetError();
    return s != nullptr;
  }
  void Row(const Uint32* argb) override {
    // Copied row by row because the surface's pitch may be wider than its pixels. `y_` is never
    // reset, so one object takes one picture.
    std::memcpy(static_cast<Uint8*>(s->pixels) + y_++ * s->pitch, argb, static_cast<size_t>(s->w) * 4);
  }

 private:
  int y_ = 0;
};
}  // namespace

PngRead ReadPngRows(const std::string& path, PngRows& to) {
  PngRead r;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    // Only a path that does not exist counts as missing, and then `error` stays empty; a file that
    // is there but cannot be opened gets the system's reason.
    r.missing = errno == ENOENT || errno == ENOTDIR;
    if (!r.missing) r.error = std::strerror(errno);
    return r;
  }
  PngError why;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_bytep buffer = nullptr;
  const bool ok = info && DecodeRows(png, info, f, path, to, r, buffer);
  // Freed here because a jump out of DecodeRows skips the rest of that function; null when it
  // failed before allocating.
  std::free(buffer);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  // A reason already set by the size check, the layout check or Begin wins over libpng's message.
  if (!ok && r.error.empty()) r.error = why.message[0] ? why.message : "not a PNG picture";
  return r;
}

PngRead ReadPng(const std::string& path) {
  IntoSurface into;
  PngRead r = ReadPngRows(path, into);
  // A missing file also comes this way, with no error and a null surface. After an error the
  // surface may be partly filled, so it is dropped.
  if (r.error.empty()) r.pixels = into.s;
  else SDL_FreeSurface(into.s);
  return r;
}

std::string WritePng(SDL_Surface* s, const std::string& path) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return "not an ARGB8888 surface";
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(s->w);
  img.height = static_cast<png_uint_32>(s->h);
  img.format = kArgbBytes;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // The 0 means the samples are 8-bit already; the pitch tells libpng where each row starts.
  const int ok = png_image_write_to_file(&img, path.c_str(), 0, s->pixels, s->pitch, nullptr);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (ok) return "";
  const std::string why = img.message[0] ? img.message : "libpng could not write it";
  png_image_free(&img);
  return why;
}

const std::string& InitPng() {
  static const std::string none;
  return none;
}

#endif

}  // namespace host
