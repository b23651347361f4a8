#pragma once
// Turns its object's mesh inside out at start (normals negated, every
// triangle's winding reversed) and gives it to the mesh collider, so the mesh
// is seen and hit from the inside.
#include "host/api.h"

class ReverseNormals : public host::Behaviour {
 public:
  void Start() override;
};
