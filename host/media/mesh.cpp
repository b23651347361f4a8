/*
 * Turns the JSON form of a mesh and of a mesh collider into plain structs, checking values before
 * they are stored. The first bad value ends the read through Fail, which throws, so a caller gets
 * a complete result or none. Each level adds its key or index to the path, so the error points at
 * the value at fault.
 */
#include "host/media/mesh.h"

#include <cfloat>
#include <cmath>

namespace host {

namespace {

using nlohmann::json;

// Enough for any decoration; more would only let a scene file eat memory.
constexpr size_t kMaxVertices = 65536;
// Counted over all submeshes of a mesh together: 196608 indices, or 65536 triangles.
constexpr size_t kMaxIndices = 3 * 65536;

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& msg) {
  throw SceneError(file + ": " + path + ": " + msg);
}

// Refuses non-objects too, so callers can look up keys without checking the type again.
void OnlyKeys(const json& j, const std::string& file, const std::string& path,
              std::initializer_list<const char*> allowed) {
  if (!j.is_object()) Fail(file, path, "expected an object");
  for (auto& [k, v] : j.items()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) Fail(file, path + "/" + k, "unknown key \"" + k + "\"");
  }
}

float Num(const json& j, const std::string& file, const std::string& path) {
  if (!j.is_number()) Fail(file, path, "expected a number");
  double v = j.get<double>();
  // Checked while still a double: 1e39 is finite here but too large for a float, and converting it
  // would be undefined.
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) Fail(file, path, "expected a finite number");
  return static_cast<float>(v);
}

std::vector<Vec3> Points(const json& j, const std::string& file, const std::string& path) {
  if (!j.is_array()) Fail(file, path, "expected an array of [x, y, z]");
  // Comes before the reserve, so an oversized array is refused before memory is taken for it.
  if (j.size() > kMaxVertices) Fail(file, path, "more than " + std::to_string(kMaxVertices) + " entries");
  std::vector<Vec3> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string p = path + "/" + std::to_string(i);
    const json& v = j[i];
    if (!v.is_array() || v.size() != 3) Fail(file, p, "expected [x, y, z]");
    out.push_back({Num(v[0], file, p + "/0"), Num(v[1], file, p + "/1"), Num(v[2], file, p + "/2")});
  }
  return out;
}

}  // namespace

Mesh ReadMesh(const json& j, const std::string& file, const std::string& path) {
  OnlyKeys(j, file, path, {"vertices", "normals", "submeshes"});
  Mesh m;
  // Vertices come first: the normals' count and the index range below are checked against them.
  // Without this key they stay empty, and then any normal or index fails.
  if (j.contains("vertices")) m.vertices = Points(j["vertices"], file, path + "/vertices");
  if (j.contains("normals")) {
    m.normals = Points(j["normals"], file, path + "/normals");
    if (m.normals.size() != m.vertices.size())
      Fail(file, path + "/normals",
           "expected one normal per vertex (" + std::to_string(m.vertices.size()) + "), got " +
               std::to_string(m.normals.size()));
  }
  if (j.contains("submeshes")) {
    const json& subs = j["submeshes"];
    const std::string sp = path + "/submeshes";
    if (!subs.is_array()) Fail(file, sp, "expected an array of triangle lists");
    size_t total = 0;
    for (size_t s = 0; s < subs.size(); ++s) {
      const std::string p = sp + "/" + std::to_string(s);
      const json& tri = subs[s];
      if (!tri.is_array()) Fail(file, p, "expected an array of vertex indices");
      // An empty list passes and is kept as an empty submesh, so later submeshes keep their
      // numbers.
      if (tri.size() % 3 != 0) Fail(file, p, "expected whole triangles (a multiple of 3 indices)");
      total += tri.size();
      if (total > kMaxIndices) Fail(file, p, "more than " + std::to_string(kMaxIndices) + " indices in all");
      std::vector<int> idx;
      idx.reserve(tri.size());
      for (size_t i = 0; i < tri.size(); ++i) {
        const json& v = tri[i];
        // Negative and out-of-range indices would read outside the vertices.
        bool ok = v.is_number_integer();
        uint64_t k = 0;
        // The library counts unsigned values as integers too, so they are told apart here. 3.0 is
        // a float and is refused; -1 takes the signed branch and clears ok, so its huge converted
        // value is never used.
        if (ok && v.is_number_unsigned()) {
          k = v.get<uint64_t>();
        } else if (ok) {
          const int64_t n = v.get<int64_t>();
          ok = n >= 0;
          k = static_cast<uint64_t>(n);
        }
        if (!ok || k >= m.vertices.size())
          Fail(file, p + "/" + std::to_string(i),
               m.vertices.empty() ? std::string("the mesh has no vertices to index")
                                  : "expected a vertex index from 0 to " + std::to_string(m.vertices.size() - 1));
        idx.push_back(static_cast<int>(k));
      }
      m.submeshes.push_back(std::move(idx));
    }
  }
  return m;
}

// The collider's mesh is left empty here; without the key, enabled stays true.
MeshCollider ReadMeshCollider(const json& j, const std::string& file, const std::string& path) {
  OnlyKeys(j, file, path, {"enabled"});
  MeshCollider c;
  if (j.contains("enabled")) {
    if (!j["enabled"].is_boolean()) Fail(file, path + "/enabled", "expected true or false");
    c.enabled = j["enabled"].get<bool>();
  }
  return c;
}

}  // namespace host
