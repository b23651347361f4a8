#pragma once
// A fresh game process for the frame tests: a host on the real scene files,
// fresh shared state and adverts, the trace kept in memory, 1/60 s frames,
// on the test harness (tests/support/harness.h).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/GameManager.h"
#include "game/ads/VoAdsManager.h"
#include <nlohmann/json.hpp>

#include "game/effects/BgSoundController.h"
#include "host/api.h"
#include "host/host.h"
#include "tests/support/harness.h"

namespace frame_test {

inline const std::string kScenes = BRICKLING_ASSETS_SRC "/scenes";

inline host::HostConfig RealScenes() {
  host::HostConfig c;
  c.scenesDir = kScenes;
  return c;
}

class Game {
 public:
  explicit Game(host::HostConfig cfg = RealScenes(), float dt = 1.0f / 60) : run_(Fresh(std::move(cfg)), dt) {
    run_.RecordTrace();
  }

  host::Host& h() { return run_.host(); }
  float dt() const { return run_.dt(); }

  void Frames(long n) { run_.Frames(n); }
  void Seconds(double s) { run_.Seconds(s); }
  // Runs frames until `done` holds, at most `limit` seconds; true if it did.
  template <class F>
  bool Until(F done, double limit) {
    return run_.Until(done, limit);
  }

  host::Object& Obj(const std::string& name) { return host::Find(name); }
  host::Vec3 Pos(const std::string& name) { return host::GetPosition(name); }
  bool Interactable(const std::string& name) { return Obj(name).button->interactable; }

  // A finger on the object's centre for one frame, then lifted.
  void Tap(const std::string& name) { run_.Tap(name); }
  // The finger, in world units; no frame runs.
  void Press(host::Vec3 world) { run_.Press(world); }
  void MoveTo(host::Vec3 world) { run_.MoveTo(world); }
  void Release() { run_.Release(); }
  void Back() { run_.Back(); }

  // Trace records of one event, optionally one advert op.
  std::vector<nlohmann::json> Records(const std::string& event, const std::string& op = "") {
    return run_.Records(event, op);
  }
  size_t Count(const std::string& op) { return Records("ad", op).size(); }
  std::vector<std::string> Urls() {
    std::vector<std::string> r;
    for (const auto& j : Records("url")) r.push_back(j["url"]);
    return r;
  }

 private:
  static host::HostConfig Fresh(host::HostConfig cfg) {
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    BgSoundController::ResetForTests();
    return cfg;
  }
  support::Harness run_;

 public:
  std::vector<std::string>& diags = run_.diags;
};

// Scene files of the test's choosing under build indices 0, 1, 2 ..., for tests that
// need only a few scenes in a given order.
inline host::HostConfig TableOf(std::vector<std::string> files) {
  host::HostConfig c;
  for (auto& f : files) c.buildTable.push_back(kScenes + "/" + f);
  return c;
}

}  // namespace frame_test
