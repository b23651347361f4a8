#pragma once
// The scene-file forms of the mesh parts, read with the loader's checks.
#include <nlohmann/json_fwd.hpp>

#include "host/core/mesh.h"

namespace host {

class FieldReader;
class JsonPath;

Mesh ReadMesh(const FieldReader& r, const nlohmann::json& j, const JsonPath& path);
MeshCollider ReadMeshCollider(const FieldReader& r, const nlohmann::json& j, const JsonPath& path);

}  // namespace host
