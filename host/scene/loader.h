#pragma once
// Scene files: JSON trees of objects with their parts and behaviours. Loading
// validates everything; any fault is one SceneError naming the file and the
// JSON path ("assets/scenes/scene1.json: /objects/3/sprite/color: ...").
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/core/world.h"

namespace host {

struct LoadedScene {
  std::vector<ObjectId> created;  // scene order
};

// Creates the objects of `doc` in `world`; behaviours are attached but not awake.
// On error nothing stays in the world.
LoadedScene LoadScene(World& world, const nlohmann::json& doc, const std::string& file);
LoadedScene LoadSceneFile(World& world, const std::string& path);

// Reads a JSON file; any fault (missing, unreadable, not JSON) is a SceneError
// naming the file. `what` names the file in the message ("scene file").
nlohmann::json ReadJsonFile(const std::string& path, const char* what);

// The build-index table: build.json {"scenes": ["mainmenu.json", ...]}.
std::vector<std::string> LoadBuildTable(const std::string& scenesDir);

}  // namespace host
