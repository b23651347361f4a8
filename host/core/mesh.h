#pragma once
// A minimal mesh: vertices with their normals and, per submesh, a list of
// triangles (three vertex indices each). The host does not draw meshes; it
// keeps them so behaviours can reshape them and hand them to a mesh collider.
#include <string>
#include <vector>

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

}  // namespace host
