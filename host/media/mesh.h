#pragma once
// A minimal mesh: vertices with their normals and, per submesh, a list of
// triangles (three vertex indices each). The host does not draw meshes; it
// keeps them so behaviours can reshape them and hand them to a mesh collider.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/types.h"

namespace host {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;                 // one per vertex, or none
  std::vector<std::vector<int>> submeshes;   // triangle lists, indices into vertices
};

struct MeshCollider {
  Mesh mesh;  // what it is hit as; the object's own mesh at load
  bool enabled = true;
};

// Scene-file forms of the two parts; a bad value is a SceneError naming the
// file and the JSON path.
Mesh ReadMesh(const nlohmann::json& j, const std::string& file, const std::string& path);
MeshCollider ReadMeshCollider(const nlohmann::json& j, const std::string& file, const std::string& path);

}  // namespace host
