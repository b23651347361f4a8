/*
 * Edits a local mesh and sets it on both the object and its collider; without a mesh it does
 * nothing.
 */
#include "game/effects/ReverseNormals.h"

#include <utility>

static host::Register<ReverseNormals> reg("ReverseNormals");

void ReverseNormals::Start() {
  if (!host::HasMesh(object())) return;
  host::Mesh m = host::GetMesh(object());
  for (host::Vec3& n : m.normals) n = n * -1.0f;
  // Swapping two corners reverses the winding: (0, 1, 2) becomes (1, 0, 2).
  for (auto& tris : m.submeshes)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i], tris[i + 1]);
  host::SetMesh(object(), m);
  host::SetColliderMesh(object(), m);
}
