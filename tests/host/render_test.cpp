// Screenshots of small fixture scenes: pictures land where the world puts
// them, in the right order and colour; and the real game shows a window.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"
#include "host/platform/sdl/blend.h"
#include "host/platform/sdl/coverage.h"
#include "host/platform/sdl/full_screen.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/renderer.h"
#include "host/platform/sdl/screenshot.h"
#include "host/runtime/options.h"
#include "host/platform/sdl/turned_cache.h"
#include "tests/support/malloc_count.h"
#include "host/scene/loader.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kBg{40, 40, 40};  // the fixture camera's background, #282828

bool Near(Rgb a, Rgb b, int tol = 10) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

struct Image {
  int w = 0, h = 0;
  std::vector<Uint32> px;  // ARGB, rows from the top
  Rgb At(int x, int y) const {
    Uint32 p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
  }
  // The pixel of a world point for the fixture camera (size 5 at 1280x720:
  // 72 pixels per unit, the origin in the middle).
  Rgb AtWorld(float x, float y, float camX = 0, float camY = 0) const {
    return At(static_cast<int>(640 + (x - camX) * 72), static_cast<int>(360 - (y - camY) * 72));
  }
};

Image ReadPng(const std::string& file) {
  Image im;
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return im;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  im.w = c->w;
  im.h = c->h;
  for (int y = 0; y < c->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(c->pixels) + y * c->pitch);
    im.px.insert(im.px.end(), row, row + c->w);
  }
  SDL_FreeSurface(c);
  return im;
}

void WritePng(const fs::path& file, int w, int h, const std::function<Uint32(int, int)>& argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = argb(x, y);
  }
  ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// A software canvas: a surface of its own (200 x 200 unless told) with SDL's
// software renderer drawing on it, and the pictures the tests draw.
struct Canvas {
  explicit Canvas(int w = 200, int h = 200, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)), sdl(SDL_CreateSoftwareRenderer(surface)) {}
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  void Clear() {
    SDL_SetRenderDrawColor(sdl, 40, 40, 40, 255);
    SDL_RenderClear(sdl);
  }
  // Every pixel as drawn, once SDL has flushed what it queued.
  std::vector<Uint32> Pixels() const {
    SDL_RenderFlush(sdl);
    std::vector<Uint32> px;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      px.insert(px.end(), row, row + surface->w);
    }
    return px;
  }
  Image Shot() const { return Image{surface->w, surface->h, Pixels()}; }
  Rgb At(int x, int y) const {
    Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
  }
  // A w x h picture whose pixels `argb` gives, asked row by row from the top
  // left, once each; blended over what lies below.
  SDL_Texture* Picture(int w, int h, const std::function<Uint32(int, int)>& argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = argb(x, y);
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  // A w x h picture in quarters: red and blue above, green and white below.
  SDL_Texture* Quarters(int w, int h) {
    return Picture(w, h, [&](int x, int y) {
      return y < h / 2 ? (x < w / 2 ? 0xffff0000u : 0xff0000ffu) : (x < w / 2 ? 0xff00ff00u : 0xffffffffu);
    });
  }
  // A 60 x 40 picture, red on the left, blue on the right.
  SDL_Texture* Halves() {
    return Picture(60, 40, [](int x, int) { return x < 30 ? 0xffff0000u : 0xff0000ffu; });
  }

  SDL_Surface* surface;
  SDL_Renderer* sdl;
};

// A temporary media folder with a few pictures, and a host to load fixture
// scenes into.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host::InitPng(), "");
    std::string tmpl = (fs::temp_directory_path() / "brickling-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "art");
    // 100 px per unit: "white", "red", "blue" are one unit square.
    WritePng(dir_ / "art/white.png", 100, 100, [](int, int) { return 0xffffffffu; });
    WritePng(dir_ / "art/red.png", 100, 100, [](int, int) { return 0xffff0000u; });
    WritePng(dir_ / "art/blue.png", 100, 100, [](int, int) { return 0xff0000ffu; });
    // Two units wide: red on the left, blue on the right.
    WritePng(dir_ / "art/halves.png", 200, 100, [](int x, int) { return x < 100 ? 0xffff0000u : 0xff0000ffu; });
    opts_.mediaDir = dir_.string();
    NewHost();
  }
  void TearDown() override {
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void NewHost() {
    host_.reset();
    host_ = std::make_unique<host::Host>(host::HostConfig{});
    host_->SetDiagSink([this](const std::string& t) { diags_.push_back(t); });
  }
  // Objects after the fixture camera (at the origin, size 5, background #282828).
  void Load(const std::string& objects, const std::string& camera = R"("position": [0, 0, -10])") {
    std::string doc = R"({"objects": [{"name": "cam", )" + camera +
                      R"(, "camera": {"size": 5, "background": "#282828"}})" + (objects.empty() ? "" : ", ") +
                      objects + "]}";
    host::LoadScene(host_->world(), nlohmann::json::parse(doc), "fixture.json");
  }
  Image Shot() {
    std::string file = (dir_ / "shot.png").string();
    std::string err = host::Screenshot(*host_, file, opts_.mediaDir, opts_.fontFile);
    EXPECT_EQ(err, "");
    Image im = ReadPng(file);
    EXPECT_EQ(im.w, 1280);
    EXPECT_EQ(im.h, 720);
    return im;
  }

  // The renderer's settings for the test's pictures.
  host::RenderSettings Art() const { return {(dir_ / "art").string(), "", true}; }

  fs::path dir_;
  host::RunOptions opts_;
  std::unique_ptr<host::Host> host_;
  std::vector<std::string> diags_;
};

struct Probe {
  float x, y;
  Rgb want;
};
struct PlaceCase {
  const char* name;
  std::string objects;
  std::vector<Probe> probes;
  std::string camera = R"("position": [0, 0, -10])";
  float camX = 0;
};

TEST_F(RenderTest, SpritesShowAtTheirWorldPlace) {
  const std::vector<PlaceCase> cases = {
      {"at a point",
       R"({"name": "a", "position": [2, 1], "sprite": {"picture": "red"}})",
       {{2, 1, kRed}, {2.4f, 1.4f, kRed}, {2.6f, 1, kBg}, {2, 0.4f, kBg}, {0, 0, kBg}}},
      {"seen by a moved camera",
       R"({"name": "a", "position": [3, 0], "sprite": {"picture": "red"}})",
       {{3, 0, kRed}, {0.2f, 0, kBg}},
       R"("position": [3, 0, -10])",
       3},
      {"a set size",
       R"({"name": "a", "sprite": {"picture": "red", "size": [4, 1]}})",
       {{1.8f, 0, kRed}, {-1.8f, 0, kRed}, {2.2f, 0, kBg}, {0, 0.6f, kBg}}},
      {"scaled",
       R"({"name": "a", "scale": 3, "sprite": {"picture": "red"}})",
       {{1.4f, 1.4f, kRed}, {1.6f, 0, kBg}}},
      {"a tint",
       R"({"name": "a", "sprite": {"picture": "white", "color": [0, 1, 0, 1]}})",
       {{0, 0, kGreen}}},
      {"a rotated parent carries its child",
       R"({"name": "p", "position": [1, 1], "rotation": 90, "sprite": {"picture": "blue"},
           "children": [{"name": "c", "position": [2, 0], "sprite": {"picture": "red"}}]})",
       {{1, 1, kBlue}, {1, 3, kRed}, {3, 1, kBg}}},
      {"a rotated, scaled parent moves and sizes its child",
       R"({"name": "p", "rotation": 90, "scale": 2,
           "children": [{"name": "c", "position": [1, 0], "sprite": {"picture": "red"}}]})",
       {{0, 2, kRed}, {0.9f, 2.9f, kRed}, {0, 1.1f, kRed}, {1.1f, 2, kBg}, {0, 3.1f, kBg}}},
      {"a rotated picture",
       R"({"name": "a", "rotation": 90, "sprite": {"picture": "halves"}})",
       {{0, -0.5f, kRed}, {0, 0.5f, kBlue}, {-0.8f, 0, kBg}}},
      {"flipX",
       R"({"name": "a", "sprite": {"picture": "halves", "flipX": true}})",
       {{-0.5f, 0, kBlue}, {0.5f, 0, kRed}}},
      {"a negative scale mirrors",
       R"({"name": "a", "scale": [-1, 1], "sprite": {"picture": "halves"}})",
       {{-0.5f, 0, kBlue}, {0.5f, 0, kRed}}},
      {"turned about y mirrors",
       R"({"name": "a", "rotation": [0, 180, 0], "sprite": {"picture": "halves"}})",
       {{-0.5f, 0, kBlue}, {0.5f, 0, kRed}}},
      {"a tiled picture repeats across its size",
       R"({"name": "a", "sprite": {"picture": "halves", "size": [3, 1], "tiled": true}})",
       {{-1, 0, kRed}, {0, 0, kBlue}, {1, 0, kRed}, {1.6f, 0, kBg}, {0, 0.6f, kBg}}},
      {"an inactive object is not drawn",
       R"({"name": "p", "active": false, "children": [{"name": "c", "sprite": {"picture": "red"}}]})",
       {{0, 0, kBg}}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Load(c.objects, c.camera);
    Image im = Shot();
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(im.AtWorld(p.x, p.y, c.camX), p.want))
          << "at (" << p.x << ", " << p.y << "): " << im.AtWorld(p.x, p.y, c.camX) << ", want " << p.want;
  }
  EXPECT_TRUE(diags_.empty()) << diags_.front();
}

TEST_F(RenderTest, AlphaIsClampedAndZeroDrawsNothing) {
  struct Case {
    float alpha;
    Rgb want;  // red over the grey background
  };
  const Case cases[] = {{0, kBg}, {-1, kBg}, {1, kRed}, {2.5f, kRed}, {0.5f, {148, 20, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    NewHost();
    Load(R"({"name": "a", "sprite": {"picture": "white", "color": [1, 0, 0, )" + std::to_string(c.alpha) + "]}}");
    Image im = Shot();
    EXPECT_TRUE(Near(im.AtWorld(0, 0), c.want)) << im.AtWorld(0, 0) << ", want " << c.want;
  }
}

TEST_F(RenderTest, SortingOrderThenSceneOrderDecideWhatIsOnTop) {
  struct Case {
    const char* name;
    std::string objects;
    Rgb top;
  };
  const Case cases[] = {
      {"higher order later", R"({"name": "r", "sprite": {"picture": "red", "order": 1}},
                                {"name": "b", "sprite": {"picture": "blue", "order": 2}})", kBlue},
      {"higher order earlier", R"({"name": "r", "sprite": {"picture": "red", "order": 5}},
                                  {"name": "b", "sprite": {"picture": "blue", "order": 2}})", kRed},
      {"equal order: later in the scene", R"({"name": "r", "sprite": {"picture": "red", "order": 3}},
                                             {"name": "b", "sprite": {"picture": "blue", "order": 3}})", kBlue},
      {"a child below its parent", R"({"name": "r", "sprite": {"picture": "red", "order": 4},
                                       "children": [{"name": "b", "sprite": {"picture": "blue", "order": 1}}]})", kRed},
      {"negative orders", R"({"name": "r", "sprite": {"picture": "red", "order": -1}},
                             {"name": "b", "sprite": {"picture": "blue", "order": -7}})", kRed},
      {"a bar above a sprite", R"({"name": "r", "sprite": {"picture": "red", "order": 10}},
                                  {"name": "b", "progress": {"value": 1, "size": [4, 2], "back": "#0000ff",
                                                             "fill": "#0000ff", "order": 11}})", kBlue},
      {"a bar below a sprite", R"({"name": "r", "sprite": {"picture": "red", "order": 10}},
                                  {"name": "b", "progress": {"value": 1, "size": [4, 2], "back": "#0000ff",
                                                             "fill": "#0000ff", "order": 9}})", kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Load(c.objects);
    Image im = Shot();
    EXPECT_TRUE(Near(im.AtWorld(0, 0), c.top)) << im.AtWorld(0, 0);
  }
}

TEST_F(RenderTest, TextRendersInItsColourAroundItsAnchor) {
  struct Case {
    const char* align;
    float anchor;  // world x of the object
    float lo, hi;  // where the text's pixels may lie
  };
  const Case cases[] = {{"center", 0, -3, 3}, {"left", -4, -4, 2}, {"right", 4, -2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    NewHost();
    Load(R"({"name": "t", "position": [)" + std::to_string(c.anchor) +
         R"(, 1], "text": {"text": "Well done!", "size": 1, "color": "#ff0000", "align": ")" + c.align + R"("}})");
    Image im = Shot();
    int inside = 0, outside = 0, minX = 1280, maxX = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x)
        if (Near(im.At(x, y), kRed, 40)) {
          float wx = (x - 640) / 72.0f, wy = (360 - y) / 72.0f;
          bool in = wx >= c.lo - 0.05f && wx <= c.hi + 0.05f && std::abs(wy - 1) <= 0.55f;
          ++(in ? inside : outside);
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
    EXPECT_GT(inside, 500) << "too few text pixels";
    EXPECT_EQ(outside, 0);
    // The anchor is the text's left edge, middle or right edge.
    float anchorPx = 640 + c.anchor * 72;
    std::string al = c.align;
    double edge = al == "left" ? minX : al == "right" ? maxX : (minX + maxX) / 2.0;
    EXPECT_NEAR(edge, anchorPx, 12);
  }
}

TEST_F(RenderTest, TextAlphaZeroAndEmptyTextDrawNothing) {
  Load(R"({"name": "a", "text": {"text": "Hidden", "size": 1, "color": [1, 0, 0, 0]}},
          {"name": "b", "position": [0, 2], "text": {"text": "", "size": 1}})");
  Image im = Shot();
  for (int y = 0; y < im.h; y += 3)
    for (int x = 0; x < im.w; x += 3) ASSERT_TRUE(Near(im.At(x, y), kBg, 0)) << x << "," << y;
}

TEST_F(RenderTest, ProgressBarFillsFromTheLeftWithRoundEnds) {
  Load(R"({"name": "bar", "progress": {"value": 0.25, "size": [8, 1], "fill": "#00ff00", "back": "#ffffff"}})");
  Image im = Shot();
  EXPECT_TRUE(Near(im.AtWorld(-3, 0), kGreen)) << im.AtWorld(-3, 0);
  EXPECT_TRUE(Near(im.AtWorld(0, 0), kWhite)) << im.AtWorld(0, 0);
  EXPECT_TRUE(Near(im.AtWorld(3.5f, 0), kWhite)) << im.AtWorld(3.5f, 0);
  EXPECT_TRUE(Near(im.AtWorld(4.2f, 0), kBg));
  EXPECT_TRUE(Near(im.AtWorld(-3.95f, 0.45f), kBg)) << "square corner: " << im.AtWorld(-3.95f, 0.45f);
  host::SetProgress(host::Find("bar"), 1);
  im = Shot();
  EXPECT_TRUE(Near(im.AtWorld(3, 0), kGreen)) << im.AtWorld(3, 0);
}

TEST_F(RenderTest, ParticlesShowThenFadeOut) {
  Load(R"({"name": "fx", "particles": {"preset": "stars", "count": 40, "speed": 0, "lifetime": 0.5, "size": 1,
                                        "color": "#ffff00"}})");
  host::Object& fx = host::Find("fx");
  host_->PlayParticles(fx);
  host_->Frame(1.0f / 60);
  ASSERT_FALSE(fx.particles->particles.empty());
  Image im = Shot();
  Rgb c = im.AtWorld(0, 0);
  EXPECT_GT(c.r, 150);
  EXPECT_GT(c.g, 150);
  EXPECT_LT(c.b, 100);
  for (int i = 0; i < 60; ++i) host_->Frame(1.0f / 60);
  im = Shot();
  EXPECT_TRUE(Near(im.AtWorld(0, 0), kBg, 0)) << im.AtWorld(0, 0);
}

// At 72 px per unit a 110 px tile is 79.2 px on the screen: fitted to 79, it
// must still cover every column of the strip, with no column of background
// between tiles and none past the strip's end.
TEST_F(RenderTest, ATiledStripIsWholeWhereItsTilesDoNotFitWholePixels) {
  WritePng(dir_ / "art/tile.png", 110, 100, [](int x, int) { return x < 55 ? 0xffff0000u : 0xff0000ffu; });
  Load(R"({"name": "a", "sprite": {"picture": "tile", "size": [6.6, 1], "tiled": true}})");
  Image im = Shot();
  const int left = 640 - 237, right = 640 + 237;  // 6.6 units at 72 px: 475.2 px about the middle
  int gaps = 0;
  for (int x = left + 1; x < right; ++x) gaps += Near(im.At(x, 360), kBg);
  EXPECT_EQ(gaps, 0);
  EXPECT_TRUE(Near(im.At(left - 2, 360), kBg));
  EXPECT_TRUE(Near(im.At(right + 2, 360), kBg));
  EXPECT_TRUE(Near(im.AtWorld(-3.2f, 0), kRed));   // the first tile's left half
  EXPECT_TRUE(Near(im.AtWorld(3.2f, 0), kBlue));   // the last tile's right half
}

TEST_F(RenderTest, MissingPictureDrawsNothingAndIsReportedOnce) {
  Load(R"({"name": "a", "sprite": {"picture": "nosuch"}}, {"name": "b", "position": [3, 0],
          "sprite": {"picture": "nosuch"}}, {"name": "c", "position": [-3, 0], "sprite": {"picture": "red"}})");
  Image im = Shot();
  host_->Frame(1.0f / 60);
  im = Shot();
  EXPECT_TRUE(Near(im.AtWorld(0, 0), kBg, 0));
  EXPECT_TRUE(Near(im.AtWorld(-3, 0), kRed)) << "other pictures still draw";
  ASSERT_EQ(diags_.size(), 1u);
  EXPECT_NE(diags_[0].find("nosuch"), std::string::npos) << diags_[0];
}

TEST_F(RenderTest, ScreenshotToAnUnwritablePlaceIsAnError) {
  Load("");
  std::string err = host::Screenshot(*host_, (dir_ / "no/such/dir/shot.png").string(), opts_.mediaDir, opts_.fontFile);
  EXPECT_NE(err.find("shot.png"), std::string::npos) << err;
}

// The real game in a real window -------------------------------------------------------

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= p.size();) {
    size_t end = p.find(':', start);
    std::string d = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fs::path f = fs::path(d.empty() ? "." : d) / name;
    if (access(f.c_str(), X_OK) == 0) return f.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& outFile = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envs(extraEnv);
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool overridden = false;
    for (const auto& x : extraEnv) overridden |= kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!overridden) envs.push_back(kv);
  }
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!outFile.empty()) {
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Ends a child we started; true if it was still running.
bool EndChild(pid_t pid) {
  int st = 0;
  if (pid <= 0 || waitpid(pid, &st, WNOHANG) == pid) return false;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid, &st, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &st, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  return true;
}

std::string Slurp(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An Xvfb of the given screen on a free display ("" if it did not start);
// Xvfb writes the display's number once it accepts clients.
std::string StartXvfb(const std::string& xvfb, const std::string& screen, pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, {});
  close(fds[1]);
  std::string display;
  pollfd pfd{fds[0], POLLIN, 0};
  char buf[32];
  while (pid > 0 && display.find('\n') == std::string::npos && poll(&pfd, 1, 15000) > 0) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    display.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (display.find('\n') == std::string::npos) {
    EndChild(pid);
    return "";
  }
  return ":" + display.substr(0, display.find('\n'));
}

// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The X server's own place and size of the window titled `title`.
SDL_Rect XGeometry(const std::string& xwininfo, const std::string& display, const std::string& title) {
  const std::string info = Output(xwininfo + " -display " + display + " -name " + title + " 2>/dev/null");
  auto field = [&](const char* name) {
    const size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
  };
  return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

// F11 and back, twice, on a display without a window manager and then (where
// openbox is installed) with one: the window the X server shows is the size
// SDL reports, which the view and the pointer are laid out for.
TEST(WindowFullScreen, TheWindowIsTheSizeSdlReportsWithOrWithoutAManager) {
  const std::string xvfb = FindOnPath("Xvfb"), xwininfo = FindOnPath("xwininfo");
  if (xvfb.empty() || xwininfo.empty()) GTEST_SKIP() << "needs Xvfb and xwininfo";
  pid_t x = -1, wm = -1;
  const std::string display = StartXvfb(xvfb, "1920x1080x24", x);
  ASSERT_NE(display, "") << "Xvfb did not start";
  setenv("DISPLAY", display.c_str(), 1);
  {
#ifdef __SANITIZE_ADDRESS__
    // SDL's video keeps a D-Bus connection that SDL 2.26 never frees.
    __lsan::ScopedDisabler sdlsOwn;
#endif
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  const std::string title = "brickling-full-screen-" + std::to_string(getpid());
  SDL_Window* w = SDL_CreateWindow(title.c_str(), 160, 240, 1600, 600, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  // Until both SDL and the X server show the size, pumping SDL's events.
  auto settle = [&](int wantW, int wantH) {
    SDL_Rect g{};
    int sw = 0, sh = 0;
    for (int i = 0; i < 200; ++i) {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      g = XGeometry(xwininfo, display, title);
      SDL_GetWindowSize(w, &sw, &sh);
      if (g.w == wantW && g.h == wantH && sw == wantW && sh == wantH) break;
    }
    EXPECT_EQ(sw, wantW);
    EXPECT_EQ(sh, wantH);
    EXPECT_EQ(g.w, wantW) << "the X server's window, as SDL says";
    EXPECT_EQ(g.h, wantH);
    return g;
  };
  auto rounds = [&] {
    settle(1600, 600);
    host::FullScreenSwitch full(w);
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      full.Set(true);
      EXPECT_TRUE(full.on());
      const SDL_Rect g = settle(1920, 1080);
      EXPECT_EQ(g.x, 0);
      EXPECT_EQ(g.y, 0);
      full.Set(false);
      EXPECT_FALSE(full.on());
      settle(1600, 600);
    }
  };
  {
    SCOPED_TRACE("no window manager");
    rounds();
  }
  if (std::string openbox = FindOnPath("openbox"); !openbox.empty()) {
    SCOPED_TRACE("openbox");
    wm = Spawn({openbox}, {"DISPLAY=" + display}, "/dev/null");
    // The manager takes the window over and frames it.
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int i = 0; i < 100000 && top == 0; ++i) {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right);
    }
    EXPECT_GT(top, 0) << "openbox did not frame the window";
    if (top > 0) rounds();
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  EndChild(wm);
  EndChild(x);
}

TEST(WindowRuntime, GameShowsAPictureUnderXvfb) {
  std::string xvfb = FindOnPath("Xvfb"), import = FindOnPath("import");
  if (xvfb.empty() || import.empty()) GTEST_SKIP() << "needs Xvfb and ImageMagick's import";
  if (!fs::exists(fs::path(BRICKLING_ASSETS_SRC) / "scenes/build.json"))
    GTEST_SKIP() << "the game's scenes (assets/scenes/build.json) are not written yet";
  fs::path game = fs::path(BRICKLING_ASSETS_OUT).parent_path() / "brickling";
  ASSERT_TRUE(fs::exists(game)) << game << " is not built";
  ASSERT_EQ(host::InitPng(), "");

  pid_t x = -1;
  const std::string display = StartXvfb(xvfb, "1280x720x24", x);
  ASSERT_NE(display, "") << "Xvfb did not start";

  std::string tmp = (fs::temp_directory_path() / ("brickling-xvfb-" + std::to_string(getpid()))).string();
  fs::create_directories(tmp);
  std::string out = tmp + "/game.txt", shot = tmp + "/root.png";
  pid_t g = Spawn({game.string(), "--frames", "3600"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, out);
  ASSERT_GT(g, 0);

  size_t colours = 0;
  std::string failure;
  auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int st = 0;
    if (waitpid(g, &st, WNOHANG) == g) {
      failure = "brickling ended early (status " + std::to_string(st) + "):\n" + Slurp(out);
      g = -1;
      break;
    }
    pid_t grab = Spawn({import, "-display", display, "-window", "root", shot}, {});
    if (grab <= 0 || waitpid(grab, &st, 0) != grab || st != 0) continue;
    Image im = ReadPng(shot);
    std::set<Uint32> seen;
    for (Uint32 p : im.px) {
      seen.insert(p & 0xffffff);
      if (seen.size() > 64) break;
    }
    colours = seen.size();
    if (colours > 64) break;
  }
  EndChild(g);
  EndChild(x);
  EXPECT_EQ(failure, "");
  EXPECT_GT(colours, 64u) << "the window looks blank; the game said:\n" << Slurp(out);
  std::error_code ec;
  fs::remove_all(tmp, ec);
}

}  // namespace

namespace {
struct Pressable : host::Behaviour {
  void Press() {}
};
host::Register<Pressable> regPressable("RenderPressable", [](auto& k) { k.Method("Press", &Pressable::Press); });
}  // namespace

TEST_F(RenderTest, ASwitchedOffButtonLooksDimmed) {
  const char* button = R"({"name": "b", "sprite": {"picture": "white"}, "behaviours": ["RenderPressable"],
                           "button": {"method": "Press", "interactable": %s}})";
  char on[512], off[512];
  std::snprintf(on, sizeof on, button, "true");
  std::snprintf(off, sizeof off, button, "false");
  Load(on);
  Rgb lit = Shot().AtWorld(0, 0);
  NewHost();
  Load(off);
  Rgb dim = Shot().AtWorld(0, 0);
  EXPECT_TRUE(Near(lit, {255, 255, 255})) << lit;
  EXPECT_LT(dim.r, 200) << dim;
  EXPECT_TRUE(Near(dim, {dim.r, dim.r, dim.r}, 2)) << "dimmed, not recoloured: " << dim;
}

// The software renderer keeps a turned copy of a sprite that holds its turn:
// drawn from the copy, it looks as drawn turned directly, and the sprite's
// tint, fade and later turns still show.
TEST_F(RenderTest, ATurnedSpriteLooksTheSameDrawnFromItsKeptCopy) {
  Load(R"({"name": "a", "position": [-3, 0], "rotation": 30, "sprite": {"picture": "halves"}},
          {"name": "b", "position": [3, 0], "rotation": -75, "scale": 1.7, "sprite": {"picture": "halves"}})");
  Canvas canvas(1280, 720);
  ASSERT_NE(canvas.sdl, nullptr);
  auto differing = [](const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) n += !Near(a.At(x, y), b.At(x, y), 24);
    return n;
  };
  {
    host::Renderer r(canvas.sdl, Art());
    auto draw = [&] {
      r.Draw(*host_);
      return canvas.Shot();
    };
    const Image direct = draw();
    draw();  // the second frame running makes the copies
    const Image kept = draw();
    // The edges of a turned picture may fall a pixel either way (the outlines
    // are about 1,200 pixels long); nothing more.
    EXPECT_LT(differing(direct, kept), 2500);
    EXPECT_TRUE(Near(kept.AtWorld(-3, 0), kRed) || Near(kept.AtWorld(-3, 0), kBlue));

    host::SetSpriteColor(host::Find("a"), 1, 1, 1, 0.5f);  // half faded over the grey
    host::SetRotation(host::Find("b"), {0, 0, 10});
    draw();
    const Image changed = draw();
    const Rgb faded = changed.AtWorld(-3.3f, -0.3f);  // in its red half
    EXPECT_TRUE(Near(faded, {147, 20, 20}, 20)) << faded;
    const Image redrawn = draw();
    EXPECT_EQ(differing(changed, redrawn), 0);
    // b now turned 10 degrees: its red half on the left, its blue half on the right.
    EXPECT_TRUE(Near(changed.AtWorld(3 - 0.8f, 0), kRed)) << changed.AtWorld(3 - 0.8f, 0);
    EXPECT_TRUE(Near(changed.AtWorld(3 + 0.8f, 0), kBlue)) << changed.AtWorld(3 + 0.8f, 0);
  }
}

// Turned and mirrored sprites whose corners only just reach into the view
// still show there, frame after frame (their kept copies too); the view is
// 17.78 x 10 units round the origin.
TEST_F(RenderTest, ATurnedSpriteReachingJustIntoTheViewShowsAtTheEdge) {
  struct EdgeCase {
    const char* name;
    float x, y, rotation;
    bool flip;
    int px, py;  // a pixel of the view the sprite's corner or side covers
  };
  // A unit square turned 45 degrees reaches 0.71 units from its centre; one
  // mirrored, 0.5.
  const EdgeCase cases[] = {
      {"left", -8.889f - 0.6f, 2, 45, false, 2, 216},
      {"right", 8.889f + 0.6f, -2, 45, false, 1277, 504},
      {"top", -4, 5.6f, 45, false, 352, 2},
      {"bottom", 4, -5.6f, 45, false, 928, 717},
      {"mirrored left", -8.889f - 0.45f, -3.5f, 0, true, 1, 612},
      {"mirrored right", 8.889f + 0.45f, 3.5f, 0, true, 1278, 108},
  };
  std::string objects;
  for (const EdgeCase& c : cases) {
    if (!objects.empty()) objects += ", ";
    objects += "{\"name\": \"" + std::string(c.name) + "\", \"position\": [" + std::to_string(c.x) + ", " +
               std::to_string(c.y) + "], \"rotation\": " + std::to_string(c.rotation) +
               ", \"sprite\": {\"picture\": \"red\", \"flipX\": " + (c.flip ? "true" : "false") + "}}";
  }
  Load(objects);
  Canvas canvas(1280, 720);
  ASSERT_NE(canvas.sdl, nullptr);
  {
    host::Renderer r(canvas.sdl, Art());
    for (int frame = 0; frame < 3; ++frame) {  // the second frame makes the kept copies
      r.Draw(*host_);
      SDL_RenderFlush(canvas.sdl);
      for (const EdgeCase& c : cases) {
        const Rgb got = canvas.At(c.px, c.py);
        EXPECT_TRUE(Near(got, kRed)) << c.name << " in frame " << frame << ": " << got;
      }
    }
  }
}

// A slot that becomes part of the picture when it is switched off keeps its colours.
TEST_F(RenderTest, ASwitchedOffButtonThatSaysNoDimKeepsItsColours) {
  Load(R"({"name": "b", "sprite": {"picture": "white"}, "behaviours": ["RenderPressable"],
           "button": {"method": "Press", "interactable": false, "dim": false}})");
  EXPECT_TRUE(Near(Shot().AtWorld(0, 0), {255, 255, 255})) << Shot().AtWorld(0, 0);
}

// A scene's pictures are kept while it plays and freed when a scene that
// does not name them comes; hidden sprites keep theirs for when they show.
TEST_F(RenderTest, PicturesLeaveWithTheSceneThatShowedThem) {
  const std::string cam = R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}})";
  auto write = [&](const std::string& file, const std::string& objects) {
    std::ofstream(dir_ / file) << R"({"objects": [)" + cam + ", " + objects + "]}";
    return (dir_ / file).string();
  };
  const std::string first = write("first.json", R"({"name": "a", "sprite": {"picture": "red"}},
      {"name": "b", "position": [2, 0], "sprite": {"picture": "blue"}},
      {"name": "later", "sprite": {"picture": "halves", "color": [1, 1, 1, 0]}})");
  const std::string second = write("second.json", R"({"name": "c", "sprite": {"picture": "white"}},
      {"name": "d", "position": [2, 0], "sprite": {"picture": "blue"}})");
  Canvas canvas(1280, 720);
  {
    host::Renderer r(canvas.sdl, Art());
    host_->LoadFileNow(first, 0);
    r.Draw(*host_);
    EXPECT_EQ(r.ResidentPictures(), 2u);  // the hidden one is not resident until it shows
    host::SetSpriteColor(host::Find("later"), 1, 1, 1, 1);
    r.Draw(*host_);
    EXPECT_EQ(r.ResidentPictures(), 3u);
    host_->LoadFileNow(second, 1);
    r.Draw(*host_);
    EXPECT_EQ(r.ResidentPictures(), 2u);  // blue stays, white comes; red and halves go
    const Image im = canvas.Shot();
    EXPECT_TRUE(Near(im.AtWorld(0, 0), kWhite)) << im.AtWorld(0, 0);
    EXPECT_TRUE(Near(im.AtWorld(2, 0), kBlue)) << im.AtWorld(2, 0);
  }
}

// A scene's hidden pictures are decoded ahead only once its first frame is
// drawn, so their pixels do not add to that frame's memory; a large one (a
// house in a colour the child may not choose) only when it shows.
TEST_F(RenderTest, HiddenPicturesDecodeAheadAfterTheFirstFrame) {
  WritePng(dir_ / "art/big.png", 600, 600, [](int, int) { return 0xff00ff00u; });
  const std::string cam = R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}})";
  std::ofstream(dir_ / "scene.json") << R"({"objects": [)" + cam + R"(, {"name": "a", "sprite": {"picture": "red"}},
      {"name": "later", "active": false, "sprite": {"picture": "blue"}},
      {"name": "switch", "position": [3, 0], "sprite": {"picture": "white", "collection": ["white", "halves"]}},
      {"name": "choice", "active": false, "position": [-4, 0], "sprite": {"picture": "big"}}]})";
  Canvas canvas(1280, 720);
  {
    auto pictures = std::make_shared<host::PictureLoader>((dir_ / "art").string());
    host::Renderer r(canvas.sdl, Art(), pictures);
    host_->LoadFileNow((dir_ / "scene.json").string(), 0);
    r.Draw(*host_);
    EXPECT_EQ(r.ResidentPictures(), 2u);
    pictures->WaitIdle();
    EXPECT_EQ(pictures->Held(), 0u) << "nothing hidden decoded before the first frame";
    r.Draw(*host_);
    pictures->WaitIdle();
    EXPECT_EQ(pictures->Held(), 2u) << "blue and halves, decoded ahead after it; big is not";
    host::SetActive(host::Find("later"), true);
    host::SetActive(host::Find("choice"), true);
    r.Draw(*host_);
    EXPECT_EQ(pictures->Held(), 1u) << "blue taken when it showed";
    const Image im = canvas.Shot();
    EXPECT_TRUE(Near(im.AtWorld(0, 0), kBlue)) << "and drawn: " << im.AtWorld(0, 0);
    EXPECT_TRUE(Near(im.AtWorld(-4, 0), kGreen)) << "big, decoded as it showed: " << im.AtWorld(-4, 0);
  }
}

// A stage the game says comes next has its pictures decoded while the
// current scene plays, and they are the ones its first frame takes.
TEST_F(RenderTest, APreloadedStagesPicturesAreDecodedBeforeItLoads) {
  const std::string cam = R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}})";
  std::ofstream(dir_ / "wait.json") << R"({"objects": [)" + cam + R"(, {"name": "a", "sprite": {"picture": "red"}}]})";
  std::ofstream(dir_ / "stage.json") << R"({"objects": [)" + cam +
                                            R"(, {"name": "b", "sprite": {"picture": "blue"}},
      {"name": "c", "position": [2, 0], "sprite": {"picture": "white"}}]})";
  host_.reset();
  host_ = std::make_unique<host::Host>(
      host::HostConfig{"", {(dir_ / "wait.json").string(), (dir_ / "stage.json").string()}, 1});
  EXPECT_THROW(host_->RequestPreload(2), host::HostError);
  Canvas canvas(1280, 720);
  {
    auto pictures = std::make_shared<host::PictureLoader>((dir_ / "art").string());
    host::Renderer r(canvas.sdl, Art(), pictures);
    host_->LoadNow(0);
    host_->RequestPreload(1);
    r.Draw(*host_);
    EXPECT_EQ(host_->TakePreload(), -1) << "the renderer took it";
    pictures->WaitIdle();
    ASSERT_EQ(pictures->Held(), 2u) << "blue and white, decoded ahead";
    host_->RequestLoad(1);
    host_->Frame(1.0f / 60);
    r.Draw(*host_);
    EXPECT_EQ(pictures->Held(), 0u) << "the stage's first frame took both";
    EXPECT_EQ(r.ResidentPictures(), 2u) << "and the waiting scene's red went";
  }
}

// A preload skips what the current scene holds already, and a large picture
// the current scene names but never showed (the house in a colour not chosen).
TEST_F(RenderTest, APreloadSkipsWhatIsHeldAndLargePicturesLeftHidden) {
  WritePng(dir_ / "art/big.png", 600, 600, [](int, int) { return 0xff00ff00u; });
  const std::string cam = R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}})";
  const std::string objects = cam + R"(, {"name": "a", "sprite": {"picture": "red"}},
      {"name": "choice", "active": false, "sprite": {"picture": "big"}})";
  std::ofstream(dir_ / "one.json") << R"({"objects": [)" + objects + "]}";
  std::ofstream(dir_ / "two.json") << R"({"objects": [)" + objects + R"(, {"name": "b", "sprite": {"picture": "blue"}}]})";
  host_.reset();
  host_ = std::make_unique<host::Host>(host::HostConfig{"", {(dir_ / "one.json").string(), (dir_ / "two.json").string()}, 1});
  Canvas canvas(1280, 720);
  auto pictures = std::make_shared<host::PictureLoader>((dir_ / "art").string());
  host::Renderer r(canvas.sdl, Art(), pictures);
  host_->LoadNow(0);
  r.Draw(*host_);
  pictures->WaitIdle();
  host_->RequestPreload(1);
  r.Draw(*host_);
  pictures->WaitIdle();
  EXPECT_EQ(pictures->Held(), 1u) << "blue only: red is held, big was left hidden";
}

// Small pictures that keep turning are drawn from copies kept per turn step:
// each still looks turned as SDL turns it, and the copies stay under their cap,
// the ones not drawn lately making room for new ones.
namespace {
int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

TEST(TurnedCacheTest, AKeptCopyLooksTurnedAsSdlTurnsIt) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* t = c.Quarters(60, 40);
  host::TurnedCache cache(c.sdl);
  for (SDL_RendererFlip flip : {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL})
    for (float angle : {0.4f, 37.3f, 90.0f, -135.6f, 181.0f, 359.8f, 725.0f}) {
      SCOPED_TRACE(::testing::Message() << "angle " << angle << " flip " << flip);
      c.Clear();
      SDL_FRect d{70, 80, 60, 40};
      SDL_RenderCopyExF(c.sdl, t, nullptr, &d, angle, nullptr, flip);
      SDL_RenderFlush(c.sdl);
      std::vector<Rgb> direct;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) direct.push_back(c.At(x, y));
      c.Clear();
      cache.Draw(t, 100, 100, 60, 40, angle, flip);
      SDL_RenderFlush(c.sdl);
      int differing = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) differing += !Near(direct[y * 200 + x], c.At(x, y), 24);
      // A turn step moves the edges (about 300 pixels of outline and seams) a pixel or two.
      EXPECT_LT(differing, 520);
      // In the picture's own axes, turned clockwise: each quarter where it
      // belongs, mirrored by the flip.
      const float rad = angle * static_cast<float>(M_PI) / 180;
      auto probe = [&](float u, float v) {
        return c.At(static_cast<int>(std::lround(100 + u * std::cos(rad) - v * std::sin(rad))),
                    static_cast<int>(std::lround(100 + u * std::sin(rad) + v * std::cos(rad))));
      };
      const float fu = flip == SDL_FLIP_HORIZONTAL ? -1 : 1, fv = flip == SDL_FLIP_VERTICAL ? -1 : 1;
      EXPECT_TRUE(Near(probe(-15 * fu, -10 * fv), kRed)) << probe(-15 * fu, -10 * fv);
      EXPECT_TRUE(Near(probe(15 * fu, -10 * fv), kBlue)) << probe(15 * fu, -10 * fv);
      EXPECT_TRUE(Near(probe(-15 * fu, 10 * fv), kGreen)) << probe(-15 * fu, 10 * fv);
      EXPECT_TRUE(Near(probe(15 * fu, 10 * fv), kWhite)) << probe(15 * fu, 10 * fv);
    }
  cache.Clear();
  SDL_DestroyTexture(t);
}

TEST(TurnedCacheTest, CopiesStayUnderTheCapAndOldOnesMakeRoom) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* a = c.Halves();
  SDL_Texture* b = c.Halves();
  const size_t cap = 100 * 1024;  // some twenty turned copies of the picture
  host::TurnedCache cache(c.sdl, cap);
  // A sprite spinning round twice, a step a frame: more copies than fit.
  for (int f = 0; f < 180; ++f) {
    c.Clear();
    cache.Draw(a, 100, 100, 60, 40, f * 4.0f, SDL_FLIP_NONE);
    cache.EndFrame();
    ASSERT_LE(cache.SmallBytes(), cap) << "frame " << f;
  }
  EXPECT_GT(cache.SmallBytes(), cap / 2);
  // Full, it still draws the sprite, turned directly.
  c.Clear();
  cache.Draw(a, 100, 100, 60, 40, 90.5f, SDL_FLIP_NONE);
  SDL_RenderFlush(c.sdl);
  EXPECT_TRUE(Near(c.At(100, 82), kRed)) << c.At(100, 82);
  EXPECT_TRUE(Near(c.At(100, 118), kBlue)) << c.At(100, 118);
  cache.EndFrame();
  // Once the first sprite has gone for a while, another gets a kept copy.
  for (int f = 0; f < 200; ++f) cache.EndFrame();
  cache.Draw(b, 100, 100, 60, 40, 45, SDL_FLIP_NONE);
  cache.EndFrame();
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_LE(cache.SmallBytes(), cap);
  cache.Clear();
  SDL_DestroyTexture(a);
  SDL_DestroyTexture(b);
}

// Fitted pictures let their full-size pixels go; when the view's scale
// changes they are fitted again from the file, or, with the file gone, drawn
// from what they kept.
TEST_F(RenderTest, AFittedPictureRefitsWhenTheViewScaleChanges) {
  for (bool fileGone : {false, true}) {
    SCOPED_TRACE(fileGone ? "file gone" : "file there");
    auto write = [&](const std::string& file, int size) {
      std::ofstream(dir_ / file) << R"({"objects": [{"name": "cam", "position": [0, 0, -10], "camera": {"size": )" +
                                        std::to_string(size) +
                                        R"(}}, {"name": "a", "position": [2, 0], "sprite": {"picture": "halves"}}]})";
      return (dir_ / file).string();
    };
    const std::string near = write("near.json", 5), far = write("far.json", 10);
    Canvas canvas(1280, 720);
    {
      host::Renderer r(canvas.sdl, Art());
      host_->LoadFileNow(near, 0);
      r.Draw(*host_);
      const fs::path art = dir_ / "art/halves.png", kept = dir_ / "halves.keep";
      if (fileGone) fs::rename(art, kept);
      host_->LoadFileNow(far, 1);  // 36 pixels a unit now
      r.Draw(*host_);
      SDL_RenderFlush(canvas.sdl);
      auto at = [&](float x) { return canvas.At(640 + static_cast<int>(x * 36), 360); };
      EXPECT_TRUE(Near(at(1.5f), kRed)) << at(1.5f);
      EXPECT_TRUE(Near(at(2.5f), kBlue)) << at(2.5f);
      EXPECT_FALSE(Near(at(3.3f), kBlue)) << "drawn at the new scale, not the old";
      if (fileGone) fs::rename(kept, art);
    }
  }
}

// A picture shrunk on the loader's workers for the view's scale draws the same
// pixels as one fitted here from the whole picture; one shrunk for another
// scale (the window's size guessed wrong) is fitted again from the file.
TEST_F(RenderTest, PicturesShrunkByTheLoaderDrawAsThoseFittedHere) {
  // Detail a shrink blurs differently at each scale: stripes and a gradient.
  WritePng(dir_ / "art/detail.png", 150, 90, [](int x, int y) {
    return 0xff000000u | (x % 7 < 3 ? 0xff0000u : 0u) | static_cast<Uint32>(y * 255 / 89) << 8 | ((x * 255 / 149) & 0xffu);
  });
  std::ofstream(dir_ / "scene.json") << R"({"objects": [{"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}},
      {"name": "a", "position": [1.3, 0.7], "sprite": {"picture": "detail"}}]})";
  auto shot = [&](float loaderScale) {
    Canvas canvas(1280, 720);
    std::vector<Uint32> px;
    {
      auto pictures = std::make_shared<host::PictureLoader>((dir_ / "art").string());
      pictures->SetScale(loaderScale);
      pictures->Queue({"detail"});
      pictures->WaitIdle();
      EXPECT_EQ(pictures->Held(), 1u) << "decoded at the loader's scale before the first frame";
      host::Renderer r(canvas.sdl, Art(), pictures);
      host_->LoadFileNow((dir_ / "scene.json").string(), 0);
      r.Draw(*host_);
      SDL_RenderFlush(canvas.sdl);
      const auto* all = static_cast<const Uint32*>(canvas.surface->pixels);
      px.assign(all, all + canvas.surface->h * canvas.surface->pitch / 4);
    }
    return px;
  };
  const std::vector<Uint32> here = shot(1);  // 72 px a unit: fitted on the spot
  ASSERT_FALSE(here.empty());
  EXPECT_NE(here[310 * 1280 + 733], here[0]) << "the picture is drawn, at (1.3, 0.7)";
  for (float scale : {0.72f, 0.5f}) {
    SCOPED_TRACE(scale);
    const std::vector<Uint32> got = shot(scale);
    ASSERT_EQ(got.size(), here.size());
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != here[i];
    EXPECT_EQ(differing, 0u);
  }
  const host::DecodedPicture d = host::DecodePicture((dir_ / "art/detail.png").string(), 0.72f);
  ASSERT_NE(d.pixels, nullptr);
  EXPECT_EQ(d.w, 150);
  EXPECT_EQ(d.h, 90);
  EXPECT_EQ(d.pixels->w, 108);
  EXPECT_EQ(d.pixels->h, 65);
  SDL_FreeSurface(d.pixels);
}

// A large scaled draw held in place is drawn from a kept copy of its visible
// part: the same pixels as scaling it each frame, with tint and fade still applied.
TEST(TurnedCacheTest, AHeldScaledDrawLooksAsScaledEachFrame) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* t = c.Halves();
  host::TurnedCache cache(c.sdl);
  const SDL_FRect d{-40.5f, 20.25f, 301.3f, 150.6f};  // off the left edge and past the right one
  auto frame = [&] {
    c.Clear();
    cache.DrawScaled(t, d, 200, 200);
    cache.EndFrame();
    SDL_RenderFlush(c.sdl);
    std::vector<Rgb> px;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) px.push_back(c.At(x, y));
    return px;
  };
  auto differing = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += !Near(a[i], b[i], 0);
    return n;
  };
  const std::vector<Rgb> direct = frame();
  frame();  // the second frame running makes the copy
  EXPECT_EQ(differing(frame(), direct), 0);
  SDL_SetTextureAlphaMod(t, 128);
  const std::vector<Rgb> faded = frame();
  const Rgb half = faded[100 * 200 + 50];  // in the red half, over the dark grey
  EXPECT_TRUE(Near(half, {147, 20, 20}, 12)) << half;
  EXPECT_TRUE(Near(direct[100 * 200 + 50], kRed, 0));
  // Panned by fractions of a pixel, it is drawn from the same copy, where SDL puts it.
  SDL_SetTextureAlphaMod(t, 255);
  for (float dx : {0.3f, 7.6f, -12.2f}) {
    SCOPED_TRACE(dx);
    c.Clear();
    const SDL_FRect moved{d.x + dx, d.y + dx * 0.5f, d.w, d.h};
    SDL_RenderCopyF(c.sdl, t, nullptr, &moved);
    SDL_RenderFlush(c.sdl);
    std::vector<Rgb> want;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) want.push_back(c.At(x, y));
    c.Clear();
    cache.DrawScaled(t, moved, 200, 200);
    cache.EndFrame();
    SDL_RenderFlush(c.sdl);
    std::vector<Rgb> got;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) got.push_back(c.At(x, y));
    EXPECT_EQ(differing(got, want), 0);
  }
  cache.Clear();
  SDL_DestroyTexture(t);
}

// A picture shown at a steady scale (a house drawn small, a button grown
// large) is drawn from a copy scaled once: the very pixels SDL's own scaled
// draw gives, inside the view or past its edges, blended straight into the
// target or through SDL, tinted, faded or plain, and as it moves between them.
TEST(TurnedCacheTest, ASteadyScaledDrawLooksAsSdlScalesIt) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  // Clear, opaque and in-between pixels, each unlike its neighbours.
  std::mt19937 rng(11);
  SDL_Texture* scattered = c.Picture(57, 43, [&](int, int) {
    const Uint32 v = rng(), pick = rng() % 3;
    return (pick == 0 ? 0u : pick == 1 ? 0xff000000u : v & 0xff000000u) | (v & 0xffffff);
  });
  // And as the game's art is: an opaque body in a soft rim, clear corners.
  SDL_Texture* outlined = c.Picture(80, 60, [&](int x, int y) {
    const int edge = std::min({x, y, 79 - x, 59 - y});
    const Uint32 v = rng() & 0xffffff;
    return (edge == 0 && (x < 6 || x > 73)) ? 0u : edge < 3 ? ((rng() % 255) << 24) | v : 0xff000000u | v;
  });
  struct Look {
    SDL_BlendMode blend;
    Uint8 r, g, b, a;
  };
  const Look looks[] = {{SDL_BLENDMODE_BLEND, 255, 255, 255, 255},
                        {SDL_BLENDMODE_BLEND, 200, 120, 255, 255},
                        {SDL_BLENDMODE_BLEND, 255, 255, 255, 90},
                        {SDL_BLENDMODE_NONE, 255, 255, 255, 255}};
  const SDL_FPoint sizes[] = {{23.4f, 17.9f}, {131.6f, 77.2f}, {57, 44.5f}};
  // Inside, past the left and top edges, past the right one, and inside again.
  const SDL_FPoint places[] = {{30.6f, 40.2f}, {-11.3f, -7.8f}, {150.2f, 20.7f}, {31.1f, 39.9f}};
  for (SDL_Texture* t : {scattered, outlined})
    for (bool direct : {true, false}) {
      SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
      c.Clear();
      host::TurnedCache cache(c.sdl);
      cache.SetTarget(direct ? c.surface : nullptr);
      for (const Look& l : looks)
        for (const SDL_FPoint& size : sizes)
          for (const SDL_FPoint& at : places) {
            SCOPED_TRACE(::testing::Message() << (t == outlined ? "outlined " : "scattered ")
                                              << (direct ? "direct" : "through SDL") << " " << size.x << "x" << size.y
                                              << " at " << at.x << "," << at.y << " blend " << l.blend << " tint "
                                              << int(l.r) << " alpha " << int(l.a));
            SDL_SetTextureBlendMode(t, l.blend);
            SDL_SetTextureColorMod(t, l.r, l.g, l.b);
            SDL_SetTextureAlphaMod(t, l.a);
            const SDL_FRect d{at.x, at.y, size.x, size.y};
            c.Clear();
            SDL_RenderCopyF(c.sdl, t, nullptr, &d);
            const std::vector<Uint32> want = c.Pixels();
            for (int f = 0; f < 3; ++f) {  // drawn by SDL, then the copy is made, then drawn from it
              c.Clear();
              cache.DrawScaled(t, d, 200, 200);
              cache.EndFrame();
              const std::vector<Uint32> got = c.Pixels();
              EXPECT_EQ(Differing(want, got), 0) << "frame " << f;
            }
          }
      cache.Clear();
    }
  SDL_DestroyTexture(scattered);
  SDL_DestroyTexture(outlined);
}

// A picture larger than the view, scaled past its edges, is scaled only where
// it shows: the very pixels SDL draws, up or down, blended or not, tinted or
// faded, from the first frame on and while it pans.
TEST(TurnedCacheTest, ALargeScaledDrawPastTheEdgesLooksAsSdlDrawsIt) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  // Every pixel differs from its neighbours, and the alpha varies, so a step
  // taken from the wrong source pixel shows.
  auto pattern = [&](int w, int h) {
    SDL_Texture* t = c.Picture(w, h, [](int x, int y) {
      return (static_cast<Uint32>(128 + (x * 7 + y * 3) % 128) << 24) | static_cast<Uint32>((x * 37) % 256) << 16 |
             static_cast<Uint32>((y * 53) % 256) << 8 | static_cast<Uint32>((x * y) % 256);
    });
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
  };
  SDL_Texture* small = pattern(37, 23);
  SDL_Texture* large = pattern(1000, 800);
  struct Case {
    SDL_Texture* t;
    SDL_FRect d;
    SDL_Rect src;  // w 0: the whole picture, through DrawScaled
  };
  const Case cases[] = {
      {small, {-210.7f, -155.2f, 640.6f, 520.3f}, {}},  // scaled up, past every edge
      {small, {-300.2f, 10.5f, 900.9f, 400.4f}, {}},    // past the left, right and bottom
      {small, {-90.0f, -400.8f, 700.2f, 500.6f}, {}},   // past the top, left and right
      {large, {-250.4f, -180.6f, 700.3f, 600.8f}, {}},  // scaled down
      // A part of a picture, as a wrapped strip's pieces are drawn.
      {small, {-120.3f, 30.2f, 400.7f, 150.1f}, {5, 3, 20, 15}},
      {large, {150.6f, -20.4f, 300.2f, 260.9f}, {700, 0, 300, 800}},
      {large, {-23.7f, 60.2f, 120.4f, 99.6f}, {0, 650, 121, 150}},  // a pixel narrower than its part
  };
  struct Look {
    SDL_BlendMode blend;
    Uint8 r, g, b, a;
  };
  const Look looks[] = {{SDL_BLENDMODE_NONE, 255, 255, 255, 255},
                        {SDL_BLENDMODE_BLEND, 255, 255, 255, 255},
                        {SDL_BLENDMODE_BLEND, 200, 120, 255, 140}};
  host::TurnedCache cache(c.sdl);
  for (const Case& k : cases)
    for (const Look& l : looks) {
      SCOPED_TRACE(::testing::Message() << k.d.x << "," << k.d.y << " " << k.d.w << "x" << k.d.h << " blend " << l.blend
                                        << " alpha " << int(l.a));
      SDL_SetTextureBlendMode(k.t, l.blend);
      SDL_SetTextureColorMod(k.t, l.r, l.g, l.b);
      SDL_SetTextureAlphaMod(k.t, l.a);
      for (float pan : {0.0f, 3.4f, -17.8f}) {  // the camera moving between frames
        const SDL_FRect d{k.d.x + pan, k.d.y - pan * 0.5f, k.d.w, k.d.h};
        const SDL_Rect* src = k.src.w ? &k.src : nullptr;
        c.Clear();
        SDL_RenderCopyF(c.sdl, k.t, src, &d);
        const std::vector<Uint32> want = c.Pixels();
        c.Clear();
        if (src)
          EXPECT_TRUE(cache.DrawPastEdges(k.t, src, d, 200, 200));
        else
          cache.DrawScaled(k.t, d, 200, 200);
        cache.EndFrame();
        const std::vector<Uint32> got = c.Pixels();
        EXPECT_EQ(Differing(want, got), 0) << "pan " << pan;
      }
    }
  cache.Clear();
  SDL_DestroyTexture(small);
  SDL_DestroyTexture(large);
}

// A tinted or faded turn that keeps no copy (a sprite spinning as it bounces)
// is turned and blended straight into the target: it looks as SDL's turned
// draw, and nothing is kept.
TEST(TurnedCacheTest, ATintedTurnDrawnOnceLooksAsSdlTurnsIt) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* t = c.Quarters(100, 100);
  SDL_SetTextureColorMod(t, 200, 230, 120);
  SDL_SetTextureAlphaMod(t, 190);
  host::TurnedCache cache(c.sdl);
  cache.SetTarget(c.surface);
  for (int f = 0; f < 40; ++f) {
    const float size = 90 + f % 40 + 0.3f * (f % 3), angle = f * 7.0f + 0.2f;
    SCOPED_TRACE(::testing::Message() << "size " << size << " angle " << angle);
    c.Clear();
    SDL_FRect d{100 - size / 2, 100 - size / 2, size, size};
    SDL_RenderCopyExF(c.sdl, t, nullptr, &d, angle, nullptr, SDL_FLIP_NONE);
    std::vector<Uint32> want = c.Pixels();
    c.Clear();
    cache.Draw(t, 100, 100, size, size, angle, SDL_FLIP_NONE);
    cache.EndFrame();
    std::vector<Uint32> got = c.Pixels();
    int differing = 0;
    for (size_t i = 0; i < want.size(); ++i)
      differing += !Near(Rgb{int((want[i] >> 16) & 0xff), int((want[i] >> 8) & 0xff), int(want[i] & 0xff)},
                         Rgb{int((got[i] >> 16) & 0xff), int((got[i] >> 8) & 0xff), int(got[i] & 0xff)}, 24);
    // The outline and the seams between the quarters may fall a pixel either
    // way (up to some 630 pixels at 45 degrees); a pixel off all round is more.
    EXPECT_LT(differing, 650);
  }
  EXPECT_EQ(cache.Count(), 0u) << "nothing is kept for turns drawn once";
  EXPECT_EQ(cache.SmallBytes(), 0u);
  cache.Clear();
  SDL_DestroyTexture(t);
}

// A large picture held at a turn is drawn from the second frame from a copy
// turned once: it looks as SDL's turned draw, but for its edges falling a
// pixel either way.
TEST(TurnedCacheTest, ALargeKeptCopyLooksTurnedAsSdlTurnsIt) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* t = c.Quarters(170, 170);
  for (float angle : {30.0f, -75.5f, 135.0f}) {
    SCOPED_TRACE(::testing::Message() << "angle " << angle);
    host::TurnedCache cache(c.sdl);
    c.Clear();
    SDL_FRect d{100 - 85, 100 - 85, 170, 170};
    SDL_RenderCopyExF(c.sdl, t, nullptr, &d, angle, nullptr, SDL_FLIP_NONE);
    const std::vector<Uint32> want = c.Pixels();
    for (int f = 0; f < 3; ++f) {  // turned by SDL, then the copy is made, then drawn from it
      c.Clear();
      cache.Draw(t, 100, 100, 170, 170, angle, SDL_FLIP_NONE);
      cache.EndFrame();
    }
    EXPECT_EQ(cache.Count(), 1u);
    const std::vector<Uint32> got = c.Pixels();
    int differing = 0;
    for (size_t i = 0; i < want.size(); ++i)
      differing += !Near(Rgb{int((want[i] >> 16) & 0xff), int((want[i] >> 8) & 0xff), int(want[i] & 0xff)},
                         Rgb{int((got[i] >> 16) & 0xff), int((got[i] >> 8) & 0xff), int(got[i] & 0xff)}, 24);
    // Up to some 700 pixels of edges and seams a pixel off; a copy shifted by
    // one pixel is more.
    EXPECT_LT(differing, 800);
  }
  SDL_DestroyTexture(t);
}

// A larger picture gets its turned copy when drawn a second time at a turn; one
// that turns and changes size at once (a button bouncing in) is turned for
// that frame alone each frame, as SDL turns it but for its edges falling a
// pixel either way, and keeps no copies.
TEST(TurnedCacheTest, ALargerPictureIsCopiedOnlyWhenItComesBackToATurn) {
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* t = c.Picture(100, 100, [](int, int) { return 0xffff0000u; });
  host::TurnedCache cache(c.sdl);
  for (int f = 0; f < 300; ++f) {
    const float size = 90 + f % 40, angle = f * 7.0f;
    c.Clear();
    SDL_FRect d{100 - size / 2, 100 - size / 2, size, size};
    SDL_RenderCopyExF(c.sdl, t, nullptr, &d, angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(c.sdl);
    std::vector<Rgb> want;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) want.push_back(c.At(x, y));
    c.Clear();
    cache.Draw(t, 100, 100, size, size, angle, SDL_FLIP_NONE);
    cache.EndFrame();
    SDL_RenderFlush(c.sdl);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) differing += !Near(want[static_cast<size_t>(y) * 200 + x], c.At(x, y), 0);
    // Some 500 pixels of edge at 45 degrees; a picture a pixel off all round is more.
    ASSERT_LT(differing, 650) << "frame " << f;
  }
  EXPECT_EQ(cache.SmallBytes(), 0u);
  EXPECT_EQ(cache.Count(), 0u) << "nothing is kept for turns drawn once";
  for (int f = 0; f < 2; ++f) {
    cache.Draw(t, 100, 100, 100, 100, 30, SDL_FLIP_NONE);
    cache.EndFrame();
  }
  EXPECT_GT(cache.SmallBytes(), 0u);
  cache.Clear();
  SDL_DestroyTexture(t);
}

// Once warm, the software renderer's draws call no malloc in any library
// (SDL's own included; counted when tests/support/malloc_count.c is
// preloaded): a spinning picture at turns it keeps no copy of yet and at
// those it keeps, plain and faded, and a strip's two pieces scaled past the
// view's edges as it drifts.
TEST(SteadyDraws, DrawingCallsNoMallocOnceWarm) {
  if (!malloc_count::Available()) {
    if (std::getenv("BRICKLING_EXPECT_MALLOC_COUNT")) FAIL() << "the malloc counter is not preloaded";
    GTEST_SKIP() << "the malloc counter is not preloaded";
  }
  Canvas c;
  ASSERT_NE(c.sdl, nullptr);
  SDL_Texture* wheel = c.Quarters(86, 86);
  SDL_Texture* band = c.Quarters(400, 60);
  host::TurnedCache cache(c.sdl);
  cache.SetTarget(c.surface);
  auto frame = [&](int f) {
    c.Clear();
    // A new turn step each frame for the first 40, then the same turns again.
    const float angle = static_cast<float>(f % 40) * 2.5f;
    SDL_SetTextureAlphaMod(wheel, 255);
    cache.Draw(wheel, 100, 100, 86, 86, angle, SDL_FLIP_NONE);
    SDL_SetTextureAlphaMod(wheel, 150);
    cache.Draw(wheel, 60, 140, 86, 86, -angle, SDL_FLIP_NONE);
    const SDL_Rect left{0, 0, 250, 60}, right{250, 0, 150, 60};
    const float x = -80.3f - static_cast<float>(f % 30);
    cache.DrawPastEdges(band, &left, SDL_FRect{x, 20.2f, 251.4f, 60.6f}, 200, 200);
    cache.DrawPastEdges(band, &right, SDL_FRect{x + 251.4f, 20.2f, 150.8f, 60.6f}, 200, 200);
    cache.EndFrame();
    SDL_RenderFlush(c.sdl);
  };
  for (int f = 0; f < 3; ++f) frame(f);
  for (int f = 3; f < 150; ++f) {
    const long before = malloc_count::Calls();
    malloc_count::Set(true);
    frame(f);
    malloc_count::Set(false);
    EXPECT_EQ(malloc_count::Calls() - before, 0) << "frame " << f;
  }
  cache.Clear();
  SDL_DestroyTexture(wheel);
  SDL_DestroyTexture(band);
}

// Tinted and faded copies blended straight into the target: the very pixels
// SDL blends, over any background, clipped at the target's edges.
TEST(BlendTest, ATintedOrFadedCopyBlendsAsSdlBlendsIt) {
  // A surface of its own, or a window's, which has no alpha.
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    Canvas c(200, 200, format);
    ASSERT_NE(c.sdl, nullptr);
    std::mt19937 rng(5);
    auto random = [&](Uint32 alphaBias) {
      Uint32 v = rng();
      const Uint32 pick = rng() % 4;  // transparent, opaque and in between
      const Uint32 alpha = pick == 0 ? 0 : pick == 1 ? 255 : (v >> 24) | alphaBias;
      return (alpha << 24) | (v & 0xffffff);
    };
    const int w = 61, h = 47;  // not a whole number of four-pixel steps
    std::vector<Uint32> src(static_cast<size_t>(w) * h);
    for (Uint32& p : src) p = random(0);
    // Every third row in runs of clear and of opaque pixels, as a picture's
    // margins and body are.
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; ++x) {
        Uint32& p = src[static_cast<size_t>(y) * w + x];
        p = (x / 8) % 2 ? p | 0xff000000u : p & 0x00ffffffu;
      }
    SDL_Texture* t = c.Picture(w, h, [&](int x, int y) { return src[static_cast<size_t>(y) * w + x]; });
    std::vector<Uint32> background(200 * 200);
    for (Uint32& p : background) p = random(0);
    struct Mod {
      Uint8 r, g, b, a;
    };
    const Mod mods[] = {
        {255, 255, 255, 200}, {200, 120, 30, 255}, {13, 250, 99, 77}, {255, 255, 255, 1}, {0, 0, 0, 128}};
    const SDL_Point places[] = {{70, 80}, {-5, 170}, {180, -20}, {-70, 0}};
    auto fill = [&] {
      for (int y = 0; y < 200; ++y)
        std::copy_n(background.begin() + y * 200, 200,
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(c.surface->pixels) + y * c.surface->pitch));
    };
    for (const Mod& m : mods)
      for (const SDL_Point& at : places) {
        SCOPED_TRACE(::testing::Message() << "tint " << int(m.r) << "," << int(m.g) << "," << int(m.b) << " alpha "
                                          << int(m.a) << " at " << at.x << "," << at.y);
        fill();
        SDL_SetTextureColorMod(t, m.r, m.g, m.b);
        SDL_SetTextureAlphaMod(t, m.a);
        const SDL_Rect d{at.x, at.y, w, h};
        SDL_RenderCopy(c.sdl, t, nullptr, &d);
        SDL_RenderFlush(c.sdl);
        const std::vector<Uint32> want = c.Pixels();
        fill();
        host::BlendTinted(src.data(), w, w, h, c.surface, at.x, at.y, m.r, m.g, m.b, m.a);
        const std::vector<Uint32> got = c.Pixels();
        EXPECT_EQ(Differing(want, got), 0);
      }
    SDL_DestroyTexture(t);
  }
}

// Where a picture has pixels, and its largest fully opaque rectangle: the part
// copied without blending. Shapes whose widest part is above, below or in the
// middle, a soft rim, and the wholly opaque and wholly clear ends.
TEST(CoverageTest, MeasureFindsTheCoverAndTheLargestOpaqueRectangle) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<SDL_Rect> opaque, faint;  // painted in that order, faint over opaque
    SDL_Rect cover, core;
    bool allOpaque;
  };
  const Case cases[] = {
      {"T: wide top", 24, 20, {{2, 1, 20, 6}, {10, 7, 4, 12}}, {}, {2, 1, 20, 18}, {2, 1, 20, 6}, false},
      {"upturned T: wide base", 24, 20, {{10, 1, 4, 12}, {2, 13, 20, 6}}, {}, {2, 1, 20, 18}, {2, 13, 20, 6}, false},
      {"cross, wider than tall", 30, 30, {{10, 2, 10, 26}, {2, 10, 26, 11}}, {}, {2, 2, 26, 26}, {2, 10, 26, 11}, false},
      {"soft rim", 40, 30, {{0, 0, 40, 30}}, {{0, 0, 40, 3}, {0, 27, 40, 3}, {0, 0, 3, 30}, {37, 0, 3, 30}},
       {0, 0, 40, 30}, {3, 3, 34, 24}, false},
      {"all opaque", 17, 9, {{0, 0, 17, 9}}, {}, {0, 0, 17, 9}, {0, 0, 17, 9}, true},
      {"all clear", 12, 12, {}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, k.w, k.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0x00ffffffu);  // clear, but not black
    for (const SDL_Rect& r : k.opaque) SDL_FillRect(s, &r, 0xff102030u);
    for (const SDL_Rect& r : k.faint) SDL_FillRect(s, &r, 0x40102030u);
    const host::Coverage c = host::Measure(s);
    SDL_FreeSurface(s);
    auto str = [](const SDL_Rect& r) {
      return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
    };
    EXPECT_EQ(str(c.cover), str(k.cover));
    EXPECT_EQ(str(c.core), str(k.core));
    EXPECT_EQ(c.opaque, k.allOpaque);
  }
}
