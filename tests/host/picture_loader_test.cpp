// Pictures decoded ahead on worker threads: what the renderer takes is the
// same picture however far the workers got, and what a scene no longer names
// goes; the scene file tells which pictures to start on.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/picture_loader.h"

namespace fs = std::filesystem;

namespace {

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host::InitPng(), "");
    dir_ = fs::temp_directory_path() / ("brickling-pictures-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A w x h picture of a pattern that differs per pixel; `hole` makes the top
  // left pixel transparent, `rgb` saves it without an alpha channel.
  void Write(const std::string& name, int w, int h, bool hole = false, bool rgb = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = 0xff000000u | Uint32(x * 7 % 256) << 16 |
                                                               Uint32(y * 13 % 256) << 8 | Uint32((x + y) % 256);
    if (hole) static_cast<Uint32*>(s->pixels)[0] = 0x00000000u;
    SDL_Surface* out = rgb ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0) : s;
    ASSERT_EQ(IMG_SavePNG(out, (dir_ / (name + ".png")).string().c_str()), 0);
    if (out != s) SDL_FreeSurface(out);
    SDL_FreeSurface(s);
  }
  std::string Path(const std::string& name) const { return (dir_ / (name + ".png")).string(); }
  static bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
      if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                      static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
        return false;
    return true;
  }
  fs::path dir_;
};

// Taken after the workers finished, while they may still be on it, or before
// any was queued: the same pixels every time.
TEST_F(PictureLoaderTest, ATakenPictureIsTheSameHoweverFarTheWorkersGot) {
  const std::vector<std::string> names = {"big", "a", "b", "c", "d", "e"};
  Write("big", 900, 700);
  for (size_t i = 1; i < names.size(); ++i) Write(names[i], 40 + 10 * static_cast<int>(i), 30);
  for (int round = 0; round < 3; ++round) {
    host::PictureLoader loader(dir_.string());
    if (round < 2) loader.Queue(names);
    if (round == 0) {
      loader.WaitIdle();
      ASSERT_EQ(loader.Held(), names.size());  // all decoded ahead
    }
    for (const std::string& n : names) {
      host::DecodedPicture ahead = loader.Take(n);
      host::DecodedPicture here = host::DecodePicture(Path(n));
      EXPECT_TRUE(SamePixels(ahead.pixels, here.pixels)) << n << " in round " << round;
      EXPECT_TRUE(ahead.opaque) << n;
      SDL_FreeSurface(ahead.pixels);
      SDL_FreeSurface(here.pixels);
    }
    EXPECT_EQ(loader.Held(), 0u);
  }
}

TEST_F(PictureLoaderTest, OpaqueMissingAndUnreadable) {
  Write("rgb", 20, 10, false, true);
  Write("holed", 20, 10, true);
  std::ofstream(dir_ / "junk.png") << "not a picture";
  host::PictureLoader loader(dir_.string());
  loader.Queue({"rgb", "holed", "nosuch", "junk"});
  host::DecodedPicture rgb = loader.Take("rgb"), holed = loader.Take("holed");
  EXPECT_TRUE(rgb.opaque) << "no alpha channel";
  EXPECT_FALSE(holed.opaque) << "one transparent pixel";
  ASSERT_TRUE(rgb.pixels && holed.pixels);
  EXPECT_EQ(rgb.pixels->format->format, SDL_PIXELFORMAT_ARGB8888);
  SDL_FreeSurface(rgb.pixels);
  SDL_FreeSurface(holed.pixels);
  host::DecodedPicture none = loader.Take("nosuch"), junk = loader.Take("junk");
  EXPECT_TRUE(none.missing && !none.pixels);
  EXPECT_TRUE(!junk.pixels && !junk.missing && !junk.error.empty()) << "there, but not a picture: " << junk.error;
  host::DecodedPicture again = loader.Take("nosuch");  // not queued now: tried on the spot
  EXPECT_TRUE(again.missing);
}

// The game's own reader against SDL_image's, on each kind of 8-bit PNG: the
// same ARGB pixels, and alpha reported where the file holds any.
TEST_F(PictureLoaderTest, ReadsEachKindOfPngAsSdlImageDoes) {
  constexpr int w = 7, h = 5, entries = 6;
  struct Kind {
    const char* name;
    png_uint_32 format;
    bool alpha;
  };
  for (const Kind& k : {Kind{"gray", PNG_FORMAT_GRAY, false}, Kind{"gray_alpha", PNG_FORMAT_GA, true},
                        Kind{"rgb", PNG_FORMAT_RGB, false}, Kind{"rgba", PNG_FORMAT_RGBA, true},
                        Kind{"palette", PNG_FORMAT_RGB_COLORMAP, false},
                        Kind{"palette_alpha", PNG_FORMAT_RGBA_COLORMAP, true}}) {
    SCOPED_TRACE(k.name);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = k.format;
    img.colormap_entries = entries;
    // A pattern that differs per byte, alpha included; a palette picture's
    // bytes are indices into its colour map.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(img)), map(PNG_IMAGE_COLORMAP_SIZE(img));
    const bool mapped = k.format & PNG_FORMAT_FLAG_COLORMAP;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<png_byte>(mapped ? i % entries : i * 37 + 11);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<png_byte>(i * 53 + 7);
    const std::string file = Path(k.name);
    ASSERT_TRUE(png_image_write_to_file(&img, file.c_str(), 0, bytes.data(), 0, mapped ? map.data() : nullptr))
        << img.message;

    host::PngRead ours = host::ReadPng(file);
    ASSERT_TRUE(ours.pixels) << ours.error;
    EXPECT_EQ(ours.hasAlpha, k.alpha);
    SDL_Surface* theirs = IMG_Load(file.c_str());
    ASSERT_TRUE(theirs) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_TRUE(SamePixels(ours.pixels, argb));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(ours.pixels);
  }
}

// A picture past what the game ever draws is refused by its header, before a
// pixel is decoded: one line with the file and the size it claims.
TEST(PictureSize, AHeaderPastTheLimitIsRefusedBeforeDecoding) {
  struct Case {
    uint32_t w, h;
    bool ok;
  };
  const Case cases[] = {{3740, 1600, true}, {8192, 2048, true}, {8193, 1, false}, {1, 8193, false},
                        {8192, 2049, false}, {20000, 20000, false}, {0xffffffffu, 0xffffffffu, false}};
  for (const Case& c : cases) {
    const std::string why = host::PictureTooLarge("a.png", c.w, c.h);
    EXPECT_EQ(why.empty(), c.ok) << c.w << "x" << c.h << ": " << why;
  }
  // 397 bytes whose header claims 20000 x 20000 RGBA: 1.6 GB once decoded.
  const std::string file = TEST_FIXTURES "/huge_header.png";
  host::PngRead r = host::ReadPng(file);
  EXPECT_EQ(r.pixels, nullptr);
  EXPECT_FALSE(r.missing);
  EXPECT_EQ(r.error, file + " is 20000x20000 pixels, more than a picture may be (8192 a side, 16 Mi pixels)");
}

// After a scene change the pictures the new scene does not name go, decoded or
// still queued; a kept one is still there to take.
TEST_F(PictureLoaderTest, KeepOnlyDropsWhatTheSceneNoLongerNames) {
  for (const char* n : {"keep", "drop1", "drop2"}) Write(n, 300, 300);
  host::PictureLoader loader(dir_.string());
  loader.Queue({"keep", "drop1", "drop2"});
  loader.KeepOnly([](const std::string& n, size_t) { return n == "keep"; });
  loader.WaitIdle();
  EXPECT_EQ(loader.Held(), 1u) << "a worker that was on a dropped one frees it when done";
  host::DecodedPicture k = loader.Take("keep");
  EXPECT_NE(k.pixels, nullptr);
  SDL_FreeSurface(k.pixels);
}

TEST_F(PictureLoaderTest, AScenesPicturesShownOnesFirstThenTheRest) {
  std::ofstream(dir_ / "scene.json") << R"({"objects": [
    {"name": "cam", "camera": {"size": 5}},
    {"name": "later", "active": false, "sprite": {"picture": "hidden"},
     "children": [{"name": "kid", "sprite": {"picture": "hiddenKid"}}]},
    {"name": "sky", "sprite": {"picture": "sky"}},
    {"name": "sparks", "particles": {"preset": "stars", "picture": "spark"}},
    {"name": "speaker", "sprite": {"picture": "on", "collection": ["on", "off"]},
     "children": [{"name": "dot", "sprite": {"picture": "sky"}}]}]})";
  EXPECT_EQ(host::ScenePictures((dir_ / "scene.json").string()),
            (std::vector<std::string>{"sky", "on", "hidden", "hiddenKid", "spark", "off"}));
  EXPECT_EQ(host::ScenePictures((dir_ / "scene.json").string(), false), (std::vector<std::string>{"sky", "on"}));
  std::ofstream(dir_ / "bad.json") << "{";
  EXPECT_TRUE(host::ScenePictures((dir_ / "bad.json").string()).empty());
  EXPECT_TRUE(host::ScenePictures((dir_ / "none.json").string()).empty());
}

TEST_F(PictureLoaderTest, QueueFromRunsOffTheCallerAndQueuesItsNames) {
  Write("a", 30, 30);
  host::PictureLoader loader(dir_.string());
  loader.QueueFrom([] { return std::vector<std::string>{"a"}; });
  loader.WaitIdle();
  ASSERT_EQ(loader.Held(), 1u);
  host::DecodedPicture a = loader.Take("a");
  EXPECT_NE(a.pixels, nullptr);
  SDL_FreeSurface(a.pixels);
}

}  // namespace

// Shrinking averages the area each new pixel covers, weighted by alpha: a flat
// colour stays exact at any ratio, a transparent neighbour fades an edge
// without darkening it, and a picture shrunk as it is read is the same as the
// whole one shrunk afterwards.
TEST_F(PictureLoaderTest, ShrinkingAveragesByAreaAndAlpha) {
  struct Case {
    const char* name;
    int w, h, toW, toH;
    Uint32 (*pixel)(int x, int y);
    Uint32 want;  // every pixel of the shrunk picture, or 0: compared with the whole one shrunk
  };
  const Case cases[] = {
      {"flat", 7, 5, 3, 2, [](int, int) { return 0xff336699u; }, 0xff336699u},
      {"half clear", 2, 2, 1, 1, [](int x, int) { return x == 0 ? 0xffffffffu : 0x00000000u; }, 0x80ffffffu},
      {"red and blue", 2, 1, 1, 1, [](int x, int) { return x == 0 ? 0xffff0000u : 0xff0000ffu; }, 0xff800080u},
      {"pattern", 301, 173, 217, 125,
       [](int x, int y) { return Uint32((x * 31 + y * 17) % 256) << 24 | Uint32(x * 7 % 256) << 16 | Uint32(y * 13 % 256) << 8; },
       0},
  };
  for (const Case& c : cases) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = c.pixel(x, y);
    ASSERT_EQ(IMG_SavePNG(s, Path(c.name).c_str()), 0);
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, c.toW, c.toH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(host::ShrinkPicture(s, whole)) << c.name;
    const float scale = static_cast<float>(c.toW) / static_cast<float>(c.w);
    host::DecodedPicture read = host::DecodePicture(Path(c.name), scale);
    ASSERT_TRUE(read.pixels) << c.name << ": " << read.error;
    EXPECT_EQ(read.pixels->w, c.toW) << c.name;
    EXPECT_EQ(read.pixels->h, c.toH) << c.name;
    EXPECT_EQ(read.w, c.w) << c.name << ": the picture's own size";
    EXPECT_TRUE(SamePixels(read.pixels, whole)) << c.name;
    if (c.want != 0) {
      for (int i = 0; i < c.toW * c.toH; ++i)
        EXPECT_EQ(static_cast<Uint32*>(whole->pixels)[i / c.toW * whole->pitch / 4 + i % c.toW], c.want)
            << c.name << " pixel " << i;
    }
    SDL_FreeSurface(read.pixels);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(s);
  }
}

// Every kind of PNG (tests/fixtures/png, made by tools/png_fixtures.py) reads
// as SDL_image reads it, and an interlaced one as its plain twin. (SDL_image
// reads a grey picture with a transparent grey level as other colours: there
// only the twins are compared.)
TEST_F(PictureLoaderTest, EveryKindAndInterlacingReadsAsSdlImageDoes) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(TEST_FIXTURES "/png")) {
    const std::string file = entry.path().string();
    ++files;
    host::PngRead ours = host::ReadPng(file);
    ASSERT_TRUE(ours.pixels) << file << ": " << ours.error;
    SDL_Surface* theirs = IMG_Load(file.c_str());
    ASSERT_TRUE(theirs) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
    const std::string stem = entry.path().stem().string();
    if (!stem.starts_with("gray_trns")) {
      EXPECT_TRUE(SamePixels(ours.pixels, argb)) << file;
    }
    if (stem.size() > 6 && stem.ends_with("_adam7")) {
      host::PngRead plain = host::ReadPng(TEST_FIXTURES "/png/" + stem.substr(0, stem.size() - 6) + ".png");
      EXPECT_TRUE(SamePixels(ours.pixels, plain.pixels)) << file;
      SDL_FreeSurface(plain.pixels);
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(ours.pixels);
  }
  EXPECT_GT(files, 0) << "no fixtures in " TEST_FIXTURES "/png";
}
