#pragma once
// Small scenes for the drag and effect tests: a host with a headless platform,
// a scene built from JSON, the pointer driven in world coordinates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/GameManager.h"
#include "host/api.h"
#include "host/host.h"
#include "host/scene/loader.h"
#include "tests/support/harness.h"

namespace fixture {

class CursorPlatform : public host::Platform {
 public:
  int cursorShown = 0;
  void ShowCursor() override { ++cursorShown; }
};

// What every drag scene holds: the camera (z -10, 10 units high, 16:9 on the
// default 1280x720 screen), the shared hint arrow, the pick-up sound, and the
// reward sounds and bursts that the placement drags name. `objects` is a JSON
// array of the scene's own objects.
inline nlohmann::json DragScene(std::string_view objects) {
  using nlohmann::json;
  json all = json::array();
  all.push_back({{"name", "LumoCamera"}, {"position", {0, 0, -10}}, {"camera", {{"size", 5}}}});
  all.push_back({{"name", "Arrow"}, {"sprite", {{"order", 160}, {"color", {1, 1, 1, 0}}}}});
  all.push_back({{"name", "click"}, {"audio", {{"clip", "click"}}}});
  for (const char* s : {"bestsound", "coolsound", "supersound", "funtasticsound", "didsound", "niceworksound",
                        "goodworksound", "fixsound"})
    all.push_back({{"name", s}, {"audio", {{"clip", s}}}});
  for (const char* p : {"Hit1", "Hit2", "Hit3", "Hit4", "Hit5", "spiral1", "spiral2", "spiral3", "spiral4", "spiral5"})
    all.push_back({{"name", p}, {"particles", json::object()}});
  for (auto& o : json::parse(objects)) all.push_back(o);
  return {{"objects", all}};
}

// Names of the reward objects above, for "what is playing now".
inline const std::vector<std::string>& RewardObjects() {
  static const std::vector<std::string> names = {
      "bestsound",     "coolsound", "supersound", "funtasticsound", "didsound", "niceworksound",
      "goodworksound", "fixsound",  "Hit1",       "Hit2",           "Hit3",     "Hit4",
      "Hit5",          "spiral1",   "spiral2",    "spiral3",        "spiral4",  "spiral5"};
  return names;
}

// The reward sounds and bursts playing at this moment, in RewardObjects order.
inline std::vector<std::string> PlayingRewards() {
  std::vector<std::string> out;
  for (const std::string& n : RewardObjects()) {
    host::Object& o = host::Find(n);
    if (o.audio ? host::IsSoundPlaying(o) : host::IsParticlesPlaying(o)) out.push_back(n);
  }
  return out;
}

class Stage {
 public:
  explicit Stage(const nlohmann::json& doc, float dt = 1.0f / 60, uint64_t seed = 1)
      : run_(Fresh(seed), dt, &platform) {
    host::LoadScene(h.world(), doc, "fixture");
  }

  void Frame(int n = 1) { run_.Frames(n); }

  host::Vec2 ScreenOf(host::Vec3 world) { return run_.ScreenOf(world); }
  void Press(host::Vec3 world) { run_.Press(world); }
  void MoveTo(host::Vec3 world) { run_.MoveTo(world); }
  void Release() { run_.Release(); }

  // Live behaviours of a kind on an object.
  int CountOf(std::string_view object, std::string_view kind) {
    int n = 0;
    for (auto& b : host::Find(object).behaviours())
      if (!b->destroying() && b->kind().name == kind) ++n;
    return n;
  }
  float Alpha(std::string_view object) { return host::GetSpriteColor(object).a; }

  CursorPlatform platform;  // before the host: the host uses it until it goes

 private:
  static host::HostConfig Fresh(uint64_t seed) {
    GameManager::ResetForTests();
    return host::HostConfig{.scenesDir = {}, .buildTable = {}, .seed = seed};
  }
  support::Harness run_;

 public:
  host::Host& h = run_.host();
  std::vector<std::string>& diags = run_.diags;
};

inline void ExpectVec(host::Vec3 got, host::Vec3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace fixture
