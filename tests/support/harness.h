#pragma once
// The one test harness: a host stepped at a fixed frame time, the pointer
// driven in world units, the game log and host diagnostics captured, the
// trace readable in memory. Host, game and stage tests all drive the host through
// it; the fixtures they name (hosttest::HostTest, frame_test::Game,
// fixture::Stage, a stage test's Visit) are thin layers over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"
#include "host/playtest/playtest.h"

namespace support {

inline constexpr float kDt60 = 1.0f / 60;

// A scratch folder of its own for each test (CTest runs tests side by side);
// the test removes it when done.
inline std::filesystem::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::path(::testing::TempDir()) /
         ("brickling_" + std::to_string(::getpid()) + "_" + name);
}

inline std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
  return path.string();
}

// The lines of a playtest file, as the headless runtime reads them; a file
// that cannot be read or parsed fails the test and gives no lines.
inline std::vector<host::PlaytestLine> ReadPlaytest(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << path << ": cannot read the playtest";
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<host::PlaytestLine> lines;
  std::string error;
  if (!host::ParsePlaytest(text.str(), lines, error)) ADD_FAILURE() << path << ": " << error;
  return lines;
}

class Harness {
 public:
  // No host yet: Restart makes one.
  Harness() = default;
  explicit Harness(host::HostConfig cfg, float dt = kDt60, host::Platform* platform = nullptr) {
    Restart(std::move(cfg), dt, platform);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // A fresh host on `cfg` (the old one goes first); what was captured stays.
  // `platform`, if given, must outlive the harness.
  host::Host& Restart(host::HostConfig cfg, float dt = kDt60, host::Platform* platform = nullptr) {
    host_.reset();
    dt_ = dt;
    host_ = std::make_unique<host::Host>(std::move(cfg));
    if (platform) host_->SetPlatform(platform);
    host_->SetLogSink([this](const std::string& t) { logs.push_back(t); });
    host_->SetDiagSink([this](const std::string& t) { diags.push_back(t); });
    return *host_;
  }
  void Close() { host_.reset(); }

  bool started() const { return host_ != nullptr; }
  host::Host& host() { return *host_; }
  const host::Host& host() const { return *host_; }
  float dt() const { return dt_; }

  // Time: frames of the harness's dt (or one given), stopping once the game
  // has quit, as the runtimes do.
  void Frames(long n) { Frames(n, dt_); }
  void Frames(long n, float dt) {
    for (long k = 0; k < n && !host_->quitRequested(); ++k) host_->Frame(dt);
  }
  void Seconds(double s) { Frames(std::lround(s / dt_)); }
  // Runs frames until `done` holds, at most `limit` seconds; true if it did.
  template <class F>
  bool Until(F&& done, double limit) {
    for (long k = std::lround(limit / dt_); k >= 0; --k) {
      if (done()) return true;
      if (host_->quitRequested()) return false;
      host_->Frame(dt_);
    }
    return done();
  }

  // The pointer, in world units.
  host::Vec2 ScreenOf(host::Vec3 world) {
    host::Vec3 s = host_->WorldToScreen(world);
    return {s.x, s.y};
  }
  void Press(host::Vec3 world) { host_->pointer().Press(ScreenOf(world)); }
  void MoveTo(host::Vec3 world) { host_->pointer().MoveTo(ScreenOf(world)); }
  void Release() { host_->pointer().Release(); }
  // A finger on the object's centre for one frame, then lifted for one.
  void Tap(const std::string& name) {
    host::Vec3 p = host::GetPosition(name);
    ASSERT_TRUE(host_->InView(p)) << name << " is outside the view";
    Press(p);
    host_->Frame(dt_);
    Release();
    host_->Frame(dt_);
  }
  void Back() {
    host_->pointer().Back();
    host_->Frame(dt_);
  }

  // What the run said.
  long LogCount(const std::string& line) const {
    long n = 0;
    for (const auto& l : host_->logLines()) n += l == line;
    return n;
  }
  // Keeps the trace's records in memory from now on, for Records.
  void RecordTrace() { host_->trace().SetRecord(true); }
  // Trace records of one event, optionally of one op.
  std::vector<nlohmann::json> Records(const std::string& event, const std::string& op = "") const {
    std::vector<nlohmann::json> r;
    for (const auto& j : host_->trace().records())
      if (j.value("event", "") == event && (op.empty() || j.value("op", "") == op)) r.push_back(j);
    return r;
  }

  std::vector<std::string> logs;   // the game's Log lines
  std::vector<std::string> diags;  // host diagnostics

 private:
  std::unique_ptr<host::Host> host_;
  float dt_ = kDt60;
};

}  // namespace support
