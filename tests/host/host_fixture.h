#pragma once
// A host for tests: scenes given as JSON text (written to a scratch folder so
// that they load through the same path as the game's files), on the test
// harness (tests/support/harness.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/api.h"
#include "host/host.h"
#include "tests/support/harness.h"

namespace hosttest {

// 0.02 s: one physics step per frame, and exact sums in binary are not needed.
constexpr float kStepDt = 0.02f;
constexpr float kDt60 = support::kDt60;

using support::ScratchDir;
using support::WriteFile;

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    run.Close();
    host = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
  }

  // A host whose build table holds these scenes, in this order.
  host::Host& Make(const std::vector<std::string>& scenes) {
    std::vector<std::string> table;
    for (size_t i = 0; i < scenes.size(); ++i)
      table.push_back(WriteFile(ScratchDir() / ("scene" + std::to_string(i) + ".json"), scenes[i]));
    host::HostConfig cfg;
    cfg.buildTable = table;
    host = &run.Restart(cfg, kStepDt);
    return *host;
  }
  // One scene, loaded at once.
  host::Host& Start(const std::string& scene) {
    Make({scene});
    host->LoadNow(0);
    return *host;
  }

  void Frames(int n, float dt = kStepDt) { run.Frames(n, dt); }

  host::Object& Obj(const std::string& name) {
    host::Object* o = host->world().Find(name);
    if (!o) throw std::runtime_error("test scene has no object " + name);
    return *o;
  }

  // The pointer, in world units.
  host::Vec2 Screen(float x, float y) { return run.ScreenOf({x, y, 0}); }
  void Press(float x, float y) { run.Press({x, y, 0}); }
  void MoveTo(float x, float y) { run.MoveTo({x, y, 0}); }
  void Release() { run.Release(); }

  support::Harness run;
  host::Host* host = nullptr;  // run's host, once made
  std::vector<std::string>& logs = run.logs;
  std::vector<std::string>& diags = run.diags;
};

// The camera every test scene starts with: 10 units high, 17.78 wide at 16:9.
inline const char* kCamera = R"({ "name": "cam", "position": [0, 0, -10], "camera": { "size": 5 } })";

}  // namespace hosttest
