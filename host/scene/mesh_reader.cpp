/*
 * Turns the JSON form of a mesh and its collider into host structs, rejecting bad input through
 * FieldReader::Fail with the path of the offending element. ReadMesh reads vertices first, because
 * the normal count and every triangle index are checked against them. Code after a Fail counts on
 * it not returning. Absent keys leave the struct's defaults.
 */
#include "host/scene/mesh_reader.h"

#include <cstdint>

#include "host/scene/field_reader.h"

namespace host {

namespace {

using nlohmann::json;

// Enough for any decoration; more would only let a scene file eat memory.
constexpr size_t kMaxVertices = 65536;
// Shared by all submeshes of one mesh, not granted to each.
constexpr size_t kMaxIndices = 3 * 65536;

std::vector<Vec3> Points(const FieldReader& r, const json& j, const JsonPath& path) {
  if (!j.is_array()) r.Fail(path, "expected an array of [x, y, z]");
  // Checked before the reserve, so an oversized array allocates nothing here.
  if (j.size() > kMaxVertices) r.Fail(path, "more than " + std::to_string(kMaxVertices) + " entries");
  std::vector<Vec3> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const JsonPath p(path, i);
    const json& v = j[i];
    if (!v.is_array() || v.size() != 3) r.Fail(p, "expected [x, y, z]");
    out.push_back({r.Num(v[0], JsonPath(p, "0")), r.Num(v[1], JsonPath(p, "1")), r.Num(v[2], JsonPath(p, "2"))});
  }
  return out;
}

std::vector<int> Triangles(const FieldReader& r, const json& tri, const JsonPath& p, size_t vertices) {
  if (!tri.is_array()) r.Fail(p, "expected an array of vertex indices");
  // An empty list passes and gives an empty submesh; 7 indices fail.
  if (tri.size() % 3 != 0) r.Fail(p, "expected whole triangles (a multiple of 3 indices)");
  std::vector<int> idx;
  idx.reserve(tri.size());
  for (size_t i = 0; i < tri.size(); ++i) {
    const json& v = tri[i];
    // Negative and out-of-range indices would read outside the vertices.
    bool ok = v.is_number_integer();
    uint64_t k = 0;
    // is_number_integer also holds for unsigned values, so these are read as uint64_t first; one
    // above INT64_MAX would not survive the signed read.
    if (ok && v.is_number_unsigned()) {
      k = v.get<uint64_t>();
    } else if (ok) {
      const int64_t n = v.get<int64_t>();
      ok = n >= 0;
      k = static_cast<uint64_t>(n);
    }
    // Compared at 64 bits, before the narrowing to int, so a huge index cannot wrap into range.
    if (!ok || k >= vertices)
      r.Fail(JsonPath(p, i), vertices == 0 ? std::string("the mesh has no vertices to index")
                                           : "expected a vertex index from 0 to " + std::to_string(vertices - 1));
    idx.push_back(static_cast<int>(k));
  }
  return idx;
}

}  // namespace

Mesh ReadMesh(const FieldReader& r, const json& j, const JsonPath& path) {
  r.CheckKeys(j, path, {"vertices", "normals", "submeshes"});
  Mesh m;
  if (const json* at = FieldReader::At(j, "vertices")) m.vertices = Points(r, *at, JsonPath(path, "vertices"));
  if (const json* at = FieldReader::At(j, "normals")) {
    const JsonPath np(path, "normals");
    m.normals = Points(r, *at, np);
    // A present but empty list fails too unless there are no vertices.
    if (m.normals.size() != m.vertices.size())
      r.Fail(np, "expected one normal per vertex (" + std::to_string(m.vertices.size()) + "), got " +
                     std::to_string(m.normals.size()));
  }
  if (const json* subs = FieldReader::At(j, "submeshes")) {
    const JsonPath sp(path, "submeshes");
    if (!subs->is_array()) r.Fail(sp, "expected an array of triangle lists");
    size_t total = 0;
    for (size_t s = 0; s < subs->size(); ++s) {
      const JsonPath p(sp, s);
      const json& tri = (*subs)[s];
      // Counted before Triangles copies the list: 150000 indices then 60000 make 210000, over
      // 196608, so the second submesh fails. A non-array adds nothing and is left for Triangles to
      // reject.
      if (tri.is_array()) total += tri.size();
      if (total > kMaxIndices) r.Fail(p, "more than " + std::to_string(kMaxIndices) + " indices in all");
      m.submeshes.push_back(Triangles(r, tri, p, m.vertices.size()));
    }
  }
  return m;
}

MeshCollider ReadMeshCollider(const FieldReader& r, const json& j, const JsonPath& path) {
  r.CheckKeys(j, path, {"enabled"});
  MeshCollider c;
  if (const json* at = FieldReader::At(j, "enabled")) c.enabled = r.Bool(*at, JsonPath(path, "enabled"));
  return c;
}

}  // namespace host
