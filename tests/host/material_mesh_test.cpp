// Shared materials with a wrapping texture offset, and meshes with their mesh
// collider: what the scene file fills in, its errors, and how an offset draws.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"
#include "host/media/material.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/screenshot.h"
#include "host/runtime/options.h"
#include "host/scene/loader.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

// The file name ends up at the front of every loader error, which is why the tables below expect
// text starting with "m.json: /". The document must be valid JSON: a parse error is nlohmann's own
// exception, not the SceneError the tests catch.
LoadedScene Load(World& w, const std::string& doc, const std::string& file = "m.json") {
  return LoadScene(w, nlohmann::json::parse(doc), file);
}

TEST(Materials, SpritesThatNameAMaterialShareIt) {
  World w;
  Load(w, R"({ "materials": { "sky": { "offset": [0.25, 0] }, "sea": {} },
               "objects": [ { "name": "a", "sprite": { "picture": "p", "material": "sky" } },
                            { "name": "b", "sprite": { "picture": "q", "material": "sky" } },
                            { "name": "c", "sprite": { "picture": "p" } } ] })");
  Object &a = *w.Find("a"), &b = *w.Find("b"), &c = *w.Find("c");
  ASSERT_TRUE(a.sprite->material);
  // This compares the pointers, not the offsets, so two equal but separate materials would fail
  // here.
  EXPECT_EQ(a.sprite->material, b.sprite->material);
  EXPECT_FLOAT_EQ(a.sprite->material->offset.x, 0.25f);
  // A sprite that names no material has a null one, so code reading an offset through a sprite
  // must check for it first.
  EXPECT_EQ(c.sprite->material, nullptr);
  // A change through one is what the other draws with.
  a.sprite->material->offset = {0.5f, 0.1f};
  EXPECT_FLOAT_EQ(b.sprite->material->offset.x, 0.5f);
  EXPECT_NE(w.materials.Find("sea"), nullptr) << "declared but unused, still made";
}

TEST(Materials, ALaterSceneSharesTheMaterialAsItStands) {
  World w;
  Load(w, R"({ "materials": { "sky": {} }, "objects": [ { "name": "a", "sprite": { "material": "sky" } } ] })");
  auto sky = w.materials.Find("sky");
  ASSERT_NE(sky, nullptr);
  sky->offset = {0.7f, 0};
  // Unloading drops the scene's objects but not its materials, so sky is still registered when the
  // next scene declares the same name.
  w.UnloadScene();
  Load(w, R"({ "materials": { "sky": { "offset": [0, 0] } }, "objects": [ { "name": "b", "sprite": { "material": "sky" } } ] })");
  EXPECT_EQ(w.Find("b")->sprite->material, sky);
  EXPECT_FLOAT_EQ(sky->offset.x, 0.7f) << "a second declaration does not reset it";
}

TEST(Materials, BrokenDeclarationsNameThePathAndLeaveNothing) {
  struct Row {
    const char* what;
    const char* doc;
    const char* starts;
  };
  // Each document is valid JSON, so the fault is always one the loader itself must find. 1e300,
  // for example, parses as a double but is beyond the float range, so it has to be refused before
  // it becomes an infinite offset.
  const Row rows[] = {
      {"materials not an object", R"({ "materials": [], "objects": [] })", "m.json: /materials: expected an object"},
      {"unknown key", R"({ "materials": { "sky": { "offest": [0, 0] } }, "objects": [] })",
       "m.json: /materials/sky/offest: unknown key"},
      {"offset not a pair", R"({ "materials": { "sky": { "offset": [0, 0, 0] } }, "objects": [] })",
       "m.json: /materials/sky/offset: expected [w, h]"},
      {"offset not finite", R"({ "materials": { "sky": { "offset": [1e300, 0] } }, "objects": [] })",
       "m.json: /materials/sky/offset/0: expected a finite number"},
      {"no name", R"({ "materials": { "": {} }, "objects": [] })", "m.json: /materials/: a material needs a name"},
      {"sprite names an undeclared material",
       R"({ "materials": { "sky": {} }, "objects": [ { "name": "a", "sprite": { "material": "sea" } } ] })",
       "m.json: /objects/0/sprite/material: no material named \"sea\""},
      {"a later fault in the file",
       R"({ "materials": { "sky": {} }, "objects": [ { "name": "a", "sprite": { "material": "sky" } }, { "nme": "b" } ] })",
       "m.json: /objects/1/nme: unknown key"},
  };
  for (const Row& r : rows) {
    // A fresh world for each row, so the zero counts at the end speak for that row alone.
    World w;
    try {
      Load(w, r.doc);
      ADD_FAILURE() << r.what << ": loaded";
    } catch (const SceneError& e) {
      // rfind with position 0 can only match at the very start, so a result of 0 means "starts
      // with". The rest of the message is free to change without breaking the row.
      EXPECT_EQ(std::string(e.what()).rfind(r.starts, 0), 0u) << r.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << r.what << ": " << e.what();
    }
    // The last row is the telling one: its first object and its material are fine and the fault is
    // in the second object, yet nothing of either may remain.
    EXPECT_EQ(w.Count(), 0u) << r.what;
    EXPECT_EQ(w.materials.size(), 0u) << r.what << ": a scene that failed made no material";
  }
}

TEST(Materials, OffsetsWrapIntoOneTexture) {
  struct Row {
    float v, want;
  };
  // The last two rows are rounding cases. -1e-9 plus 1 rounds to exactly 1 in a float, which is
  // outside the range, so the answer has to be 0. 1e30 is so large that every float near it is
  // whole, so no fraction is left.
  for (Row r : {Row{0, 0}, Row{0.25f, 0.25f}, Row{1, 0}, Row{3.5f, 0.5f}, Row{-0.25f, 0.75f}, Row{-1e-9f, 0},
                Row{1e30f, 0}}) {
    SCOPED_TRACE(r.v);
    const float got = WrapUnit(r.v);
    EXPECT_GE(got, 0.0f);
    // One is excluded because a full width is the same shift as none, and WrapPieces would
    // otherwise have an edge piece of no width.
    EXPECT_LT(got, 1.0f);
    EXPECT_NEAR(got, r.want, 1e-6f);
  }
}

TEST(Materials, WrappedPiecesCoverTheSpriteOnceAndStartAtTheOffset) {
  struct Row {
    Vec2 offset;
    size_t pieces;
  };
  // Each axis whose wrapped offset is not zero cuts the sprite once, giving 1, 2 or 4 pieces. The
  // last row wraps to (0.25, 0.4), since -0.6 + 1 = 0.4, and so needs the same four pieces as the
  // row before it.
  for (Row r : {Row{{0, 0}, 1}, Row{{0.25f, 0}, 2}, Row{{0, 0.4f}, 2}, Row{{0.25f, 0.4f}, 4}, Row{{1.25f, -0.6f}, 4}}) {
    SCOPED_TRACE(testing::Message() << r.offset.x << ", " << r.offset.y);
    auto ps = WrapPieces(r.offset);
    ASSERT_EQ(ps.size(), r.pieces);
    float area = 0;
    const float u = WrapUnit(r.offset.x), v = WrapUnit(r.offset.y);
    for (const WrapPiece& p : ps) {
      // Same size in the picture as on the sprite: no stretching.
      EXPECT_NEAR(p.srcX1 - p.srcX0, p.dstX1 - p.dstX0, 1e-6f);
      EXPECT_NEAR(p.srcY1 - p.srcY0, p.dstY1 - p.dstY0, 1e-6f);
      // The pieces are measured in fractions of the sprite, so their areas must add up to 1. For
      // offset (0.25, 0) that is 0.75 + 0.25.
      area += (p.dstX1 - p.dstX0) * (p.dstY1 - p.dstY0);
      // The sprite's left edge shows picture column u; its bottom edge picture row v from the bottom.
      if (p.dstX0 == 0) {
        EXPECT_NEAR(p.srcX0, u, 1e-6f);
      }
      if (p.dstY1 == 1) {
        // Rows count down from the top while the offset counts up from the bottom, hence 1 - v:
        // with v = 0.4 the sprite's bottom edge shows the picture at 0.6 from the top.
        EXPECT_NEAR(p.srcY1, 1 - v, 1e-6f);
      }
    }
    EXPECT_NEAR(area, 1, 1e-5f);
  }
}

TEST(Meshes, MeshAndMeshColliderLoad) {
  World w;
  Load(w, R"({ "objects": [ { "name": "dome",
    "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
              "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, 1]],
              "submeshes": [[0, 1, 2, 2, 1, 3], [0, 2, 3]] },
    "meshCollider": {} },
    { "name": "bare", "meshCollider": { "enabled": false } } ] })");
  Object& d = *w.Find("dome");
  ASSERT_TRUE(d.mesh);
  EXPECT_EQ(d.mesh->vertices.size(), 4u);
  EXPECT_EQ(d.mesh->normals[3], (Vec3{0, 0, 1}));
  // Submeshes are flat index lists, three to a triangle, and all index the one shared vertex list:
  // here two triangles, then one.
  EXPECT_EQ(d.mesh->submeshes, (std::vector<std::vector<int>>{{0, 1, 2, 2, 1, 3}, {0, 2, 3}}));
  ASSERT_TRUE(d.meshCollider);
  EXPECT_EQ(d.meshCollider->mesh.submeshes, d.mesh->submeshes) << "the collider starts with the object's mesh";
  Object& b = *w.Find("bare");
  EXPECT_FALSE(b.mesh);
  // A collider may be declared on an object without a mesh; it then exists with an empty mesh
  // instead of failing the load.
  ASSERT_TRUE(b.meshCollider);
  EXPECT_FALSE(b.meshCollider->enabled);
  EXPECT_TRUE(b.meshCollider->mesh.vertices.empty());
}

TEST(Meshes, BrokenMeshesNameThePath) {
  struct Row {
    const char* what;
    const char* object;
    const char* starts;
  };
  // The index rows cover the different kinds of JSON number: negative, fractional, and the largest
  // unsigned 64-bit value, which would turn into -1 if narrowed to an int before the range check.
  // With three vertices the valid indices are 0 to 2, so 3 is the first one refused.
  const Row rows[] = {
      {"unknown key", R"({ "name": "a", "mesh": { "verts": [] } })", "m.json: /objects/0/mesh/verts: unknown key"},
      {"a vertex of two numbers", R"({ "name": "a", "mesh": { "vertices": [[0, 0]] } })",
       "m.json: /objects/0/mesh/vertices/0: expected [x, y, z]"},
      {"a vertex past the float range", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 1e300]] } })",
       "m.json: /objects/0/mesh/vertices/0/2: expected a finite number"},
      {"fewer normals than vertices", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 0, 1]] } })",
       "m.json: /objects/0/mesh/normals: expected one normal per vertex (2), got 1"},
      {"part of a triangle", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1]] } })",
       "m.json: /objects/0/mesh/submeshes/0: expected whole triangles"},
      {"index past the vertices", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1, 3]] } })",
       "m.json: /objects/0/mesh/submeshes/0/2: expected a vertex index from 0 to 2"},
      {"negative index", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, -1, 2]] } })",
       "m.json: /objects/0/mesh/submeshes/0/1: expected a vertex index"},
      {"huge index", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1, 18446744073709551615]] } })",
       "m.json: /objects/0/mesh/submeshes/0/2: expected a vertex index"},
      {"fractional index", R"({ "name": "a", "mesh": { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1.5, 2]] } })",
       "m.json: /objects/0/mesh/submeshes/0/1: expected a vertex index"},
      {"indices without vertices", R"({ "name": "a", "mesh": { "submeshes": [[0, 0, 0]] } })",
       "m.json: /objects/0/mesh/submeshes/0/0: the mesh has no vertices"},
      {"collider key", R"({ "name": "a", "meshCollider": { "convex": true } })", "m.json: /objects/0/meshCollider/convex: unknown key"},
      // Escaped as the loader escapes, so the error stays one line.
      {"a key with a newline", R"({ "name": "a", "mesh": { "ve\nrts": [] } })",
       R"(m.json: /objects/0/mesh/ve\nrts: unknown key "ve\nrts")"},
  };
  for (const Row& r : rows) {
    World w;
    try {
      // Each row's object is the only one in its scene, so every path begins with /objects/0.
      Load(w, std::string(R"({ "objects": [ )") + r.object + " ] }");
      ADD_FAILURE() << r.what << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.starts, 0), 0u) << r.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << r.what << ": " << e.what();
    }
    EXPECT_EQ(w.Count(), 0u) << r.what;
  }
}

TEST(Meshes, OperationsWithoutThePartEndTheStep) {
  Host h(HostConfig{});
  LoadScene(h.world(), nlohmann::json::parse(R"({ "objects": [ { "name": "a", "sprite": {} }, { "name": "m", "mesh": {} } ] })"), "m.json");
  // HasMesh is the question that may be asked of any object; GetMesh on the same object throws.
  EXPECT_FALSE(HasMesh("a"));
  EXPECT_THROW(GetMesh("a"), HostError);
  // Having a mesh is not enough: "m" has no meshCollider, and setting one's mesh does not create
  // it.
  EXPECT_THROW(SetColliderMesh("m", Mesh{}), HostError);
  EXPECT_THROW(GetTextureOffset("a"), HostError);
  // The sprite exists but names no material, and setting an offset does not make one for it.
  EXPECT_THROW(SetTextureOffset("a", {0.5f, 0}), HostError);
}

// A picture two units wide, red on the left half and blue on the right, drawn
// with a material's offset in a screenshot.
class OffsetDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitPng(), "");
    std::string tmpl = (fs::temp_directory_path() / "brickling-offset-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so the template must be a writable string, and
    // it holds the real directory name only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "art");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 100; ++y) {
      // The pitch is in bytes and may include padding, so the row is found through a byte pointer
      // before the cast to pixels.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      // Red left, blue right; the top fifth green, to see rows move too.
      for (int x = 0; x < 200; ++x) row[x] = y < 20 ? 0xff00ff00u : (x < 100 ? 0xffff0000u : 0xff0000ffu);
    }
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "art/halves.png").c_str()), 0);
    SDL_FreeSurface(s);
    opts_.mediaDir = dir_.string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The colour at world (x, y) for a camera of size 5 at the origin (72 px per unit).
  Uint32 At(float x, float y) {
    SDL_Surface* s = IMG_Load(shot_.c_str());
    // Zero has no alpha and so equals none of the opaque colours expected, which makes an
    // unreadable shot fail the comparison.
    if (!s) return 0;
    // The PNG may load in another pixel layout; converting first makes the 32-bit read below match
    // the colour constants.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    // The shot is 1280 by 720 with the origin at its centre, and image rows grow downwards while
    // world y grows upwards. (-0.5, -0.3) gives column 604 and row 381. The point must lie inside
    // the view, as the pixel is read without a bounds check.
    const int px = static_cast<int>(640 + x * 72), py = static_cast<int>(360 - y * 72);
    Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(c->pixels) + py * c->pitch)[px];
    SDL_FreeSurface(c);
    return v | 0xff000000u;
  }
  void Shoot(Host& h) {
    // The same file is written again for each row, so At reads whichever shot was taken last.
    shot_ = (dir_ / "shot.png").string();
    ASSERT_EQ(Screenshot(h, shot_, opts_.mediaDir, opts_.fontFile), "");
  }
  fs::path dir_;
  std::string shot_;
  RunOptions opts_;
};

TEST_F(OffsetDrawing, TheOffsetShiftsThePictureAndWrapsItRound) {
  struct Row {
    Vec2 offset;
    Uint32 left, right, topLeft;  // at x -0.5 and +0.5 in the lower part, and the top-left corner
    const char* what;
  };
  const Uint32 R = 0xffff0000u, B = 0xff0000ffu, G = 0xff00ff00u;
  // The sprite spans x -1 to 1 and y -0.5 to 0.5. World x -0.5 is a quarter of the way across, so
  // an offset of 0.5 shows the picture at 0.75, which is blue. In the last row y 0.45 is 0.95 up
  // the sprite; 1.45 wraps to 0.45, below the green band that starts at 0.8, so the corner turns
  // red.
  const Row rows[] = {
      {{0, 0}, R, B, G, "no offset"},
      {{0.5f, 0}, B, R, G, "half a width: the halves change places"},
      {{-0.5f, 0}, B, R, G, "negative wraps the same way"},
      {{2.5f, 0}, B, R, G, "whole widths are no shift"},
      {{0, 0.5f}, R, B, R, "half a height: the top band comes down to the middle"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Host h(HostConfig{});
    // The grey background matches none of the three picture colours, so a sprite that is not drawn
    // fails every check.
    LoadScene(h.world(), nlohmann::json::parse(R"({ "materials": { "strip": {} }, "objects": [
      { "name": "cam", "position": [0, 0, -10], "camera": { "size": 5, "background": "#282828" } },
      { "name": "a", "position": [0, 0], "sprite": { "picture": "halves", "material": "strip" } } ] })"),
              "o.json");
    SetTextureOffset("a", r.offset);
    Shoot(h);
    EXPECT_EQ(At(-0.5f, -0.3f), r.left);
    EXPECT_EQ(At(0.5f, -0.3f), r.right);
    // The green band is 0.2 units tall, from y 0.3 to 0.5, so this point is well inside it.
    EXPECT_EQ(At(-0.9f, 0.45f), r.topLeft);
  }
}

}  // namespace
