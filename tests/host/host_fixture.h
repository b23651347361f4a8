#pragma once
// A host for tests: scenes given as JSON text (written to a scratch folder so
// that they load through the same path as the game's files), the game log and
// the host diagnostics captured, frames stepped at a fixed time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"

namespace hosttest {

// 0.02 s: one physics step per frame, and exact sums in binary are not needed.
constexpr float kStepDt = 0.02f;
constexpr float kDt60 = 1.0f / 60;

// A scratch folder of its own for each test (CTest runs tests side by side).
inline std::filesystem::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::path(::testing::TempDir()) /
         ("brickling_host_" + std::to_string(::getpid()) + "_" + name);
}

inline std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
  return path.string();
}

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
  }

  // A host whose build table holds these scenes, in this order.
  host::Host& Make(const std::vector<std::string>& scenes) {
    std::vector<std::string> table;
    for (size_t i = 0; i < scenes.size(); ++i)
      table.push_back(WriteFile(ScratchDir() / ("scene" + std::to_string(i) + ".json"), scenes[i]));
    host.reset();
    host::HostConfig cfg;
    cfg.buildTable = table;
    host = std::make_unique<host::Host>(cfg);
    host->SetLogSink([this](const std::string& t) { logs.push_back(t); });
    host->SetDiagSink([this](const std::string& t) { diags.push_back(t); });
    return *host;
  }
  // One scene, loaded at once.
  host::Host& Start(const std::string& scene) {
    Make({scene});
    host->LoadNow(0);
    return *host;
  }

  void Frames(int n, float dt = kStepDt) {
    for (int i = 0; i < n; ++i) host->Frame(dt);
  }

  host::Object& Obj(const std::string& name) {
    host::Object* o = host->world().Find(name);
    if (!o) throw std::runtime_error("test scene has no object " + name);
    return *o;
  }

  // The pointer, in world units.
  host::Vec2 Screen(float x, float y) {
    host::Vec3 s = host->WorldToScreen({x, y, 0});
    return {s.x, s.y};
  }
  void Press(float x, float y) { host->pointer().Press(Screen(x, y)); }
  void MoveTo(float x, float y) { host->pointer().MoveTo(Screen(x, y)); }
  void Release() { host->pointer().Release(); }

  std::unique_ptr<host::Host> host;
  std::vector<std::string> logs, diags;
};

// The camera every test scene starts with: 10 units high, 17.78 wide at 16:9.
inline const char* kCamera = R"({ "name": "cam", "position": [0, 0, -10], "camera": { "size": 5 } })";

}  // namespace hosttest
