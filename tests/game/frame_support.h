#pragma once
// A fresh game process for the frame tests: a host on the real scene files,
// fresh shared state and adverts, the trace kept in memory, 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/GameManager.h"
#include "game/ads/VoAdsManager.h"
#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"

namespace frame_test {

inline const std::string kScenes = BRICKLING_ASSETS_SRC "/scenes";

inline host::HostConfig RealScenes() {
  host::HostConfig c;
  c.scenesDir = kScenes;
  return c;
}

class Game {
 public:
  explicit Game(host::HostConfig cfg = RealScenes(), float dt = 1.0f / 60) : dt_(dt), h_(Fresh(std::move(cfg))) {
    h_.trace().SetRecord(true);
    h_.SetDiagSink([this](const std::string& t) { diags.push_back(t); });
    h_.SetLogSink([](const std::string&) {});
  }

  host::Host& h() { return h_; }
  float dt() const { return dt_; }

  void Frames(long n) {
    for (long k = 0; k < n && !h_.quitRequested(); ++k) h_.Frame(dt_);
  }
  void Seconds(double s) { Frames(std::lround(s / dt_)); }
  // Runs frames until `done` holds, at most `limit` seconds; true if it did.
  template <class F>
  bool Until(F done, double limit) {
    for (long k = std::lround(limit / dt_); k >= 0; --k) {
      if (done()) return true;
      if (h_.quitRequested()) return false;
      h_.Frame(dt_);
    }
    return done();
  }

  host::Object& Obj(const std::string& name) { return host::Find(name); }
  host::Vec3 Pos(const std::string& name) { return h_.world().WorldPosition(Obj(name)); }
  bool Interactable(const std::string& name) { return Obj(name).button->interactable; }

  // A finger on the object's centre for one frame, then lifted.
  void Tap(const std::string& name) {
    host::Object& o = Obj(name);
    host::Vec3 p = h_.world().WorldPosition(o);
    ASSERT_TRUE(h_.InView(p)) << name << " is outside the view";
    host::Vec3 s = h_.WorldToScreen(p);
    h_.pointer().Press({s.x, s.y});
    h_.Frame(dt_);
    h_.pointer().Release();
    h_.Frame(dt_);
  }
  void Back() {
    h_.pointer().Back();
    h_.Frame(dt_);
  }

  // Trace records of one event, optionally one advert op.
  std::vector<nlohmann::json> Records(const std::string& event, const std::string& op = "") {
    std::vector<nlohmann::json> r;
    for (const auto& j : h_.trace().records())
      if (j.value("event", "") == event && (op.empty() || j.value("op", "") == op)) r.push_back(j);
    return r;
  }
  size_t Count(const std::string& op) { return Records("ad", op).size(); }
  std::vector<std::string> Urls() {
    std::vector<std::string> r;
    for (const auto& j : Records("url")) r.push_back(j["url"]);
    return r;
  }

  std::vector<std::string> diags;

 private:
  static host::HostConfig Fresh(host::HostConfig cfg) {
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    return cfg;
  }
  float dt_;
  host::Host h_;
};

// The stand-in scene files under their build indices, for tests that must not
// depend on the stages other people are still writing.
inline host::HostConfig TableOf(std::vector<std::string> files) {
  host::HostConfig c;
  for (auto& f : files) c.buildTable.push_back(kScenes + "/" + f);
  return c;
}

}  // namespace frame_test
