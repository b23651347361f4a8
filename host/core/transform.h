#pragma once
// Affine transforms built from position, Euler angles (degrees) and scale.
#include "host/core/types.h"

namespace host {

struct Mat4 {
  float m[4][4];  // row-major, column vectors: p' = M * p
  static Mat4 Identity();
  static Mat4 TRS(Vec3 t, Vec3 eulerDeg, Vec3 s);
  Mat4 operator*(const Mat4& o) const;
  Vec3 Point(Vec3 p) const;
  Vec3 Dir(Vec3 v) const;
  Mat4 Inverse() const;  // general affine inverse
};

}  // namespace host
