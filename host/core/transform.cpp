/*
 * Builds, combines, applies and inverts the affine matrices that place objects in the world. TRS
 * makes one matrix from a position, angles and a scale; World multiplies these up the parent
 * chain, then uses Point to go from local to world and Inverse to come back. The bottom row is
 * taken to be 0 0 0 1: Point, Dir and Inverse never read it.
 */
#include "host/core/transform.h"

#include <cmath>

namespace host {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;
}

Mat4 Mat4::Identity() {
  Mat4 r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

// The right operand acts first on a point, so a parent's matrix goes on the left.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Rotation applied z first, then x, then y.
Mat4 Mat4::TRS(Vec3 t, Vec3 e, Vec3 s) {
  Mat4 r;
  if (e.x == 0 && e.y == 0) {
    // A 2D object turns about z alone: the product below is rz itself, each
    // entry summed from +0 (so the same bits, a zero never negative).
    r = Identity();
    if (e.z != 0) {
      const float cz = std::cos(e.z * kDeg), sz = std::sin(e.z * kDeg);
      r.m[0][0] = 0.0f + cz;
      r.m[0][1] = 0.0f + -sz;
      r.m[1][0] = 0.0f + sz;
      r.m[1][1] = 0.0f + cz;
    }
  } else {
    float cx = std::cos(e.x * kDeg), sx = std::sin(e.x * kDeg);
    float cy = std::cos(e.y * kDeg), sy = std::sin(e.y * kDeg);
    float cz = std::cos(e.z * kDeg), sz = std::sin(e.z * kDeg);
    Mat4 rz = Identity(), rx = Identity(), ry = Identity();
    rz.m[0][0] = cz; rz.m[0][1] = -sz; rz.m[1][0] = sz; rz.m[1][1] = cz;
    rx.m[1][1] = cx; rx.m[1][2] = -sx; rx.m[2][1] = sx; rx.m[2][2] = cx;
    ry.m[0][0] = cy; ry.m[0][2] = sy; ry.m[2][0] = -sy; ry.m[2][2] = cy;
    r = ry * rx * rz;
  }
  // Scaling columns applies the scale before the rotation, along the object's own axes: with z =
  // 90 and scale (2, 1, 1), point (1, 0, 0) lands at (0, 2, 0) before translation.
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] *= s.x;
    r.m[i][1] *= s.y;
    r.m[i][2] *= s.z;
  }
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

Vec3 Mat4::Point(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation column; the result keeps the matrix's scale and is not normalised.
Vec3 Mat4::Dir(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::Inverse() const {
  // Invert the 3x3 part, then the translation.
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Mat4 r = Identity();
  if (std::fabs(det) < 1e-12f) det = det < 0 ? -1e-12f : 1e-12f;  // a zero scale: stay finite
  const float k = 1.0f / det;
  r.m[0][0] = (e * i - f * h) * k;
  r.m[0][1] = (c * h - b * i) * k;
  r.m[0][2] = (b * f - c * e) * k;
  r.m[1][0] = (f * g - d * i) * k;
  r.m[1][1] = (a * i - c * g) * k;
  r.m[1][2] = (c * d - a * f) * k;
  r.m[2][0] = (d * h - e * g) * k;
  r.m[2][1] = (b * g - a * h) * k;
  r.m[2][2] = (a * e - b * d) * k;
  Vec3 t{m[0][3], m[1][3], m[2][3]};
  // Undoing p' = A * p + t gives a translation of -(inverse A) * t. With scale 2 and t.x = 6 that
  // is -3, so x = 10 maps back to 5 - 3 = 2.
  Vec3 it = r.Dir(t);
  r.m[0][3] = -it.x;
  r.m[1][3] = -it.y;
  r.m[2][3] = -it.z;
  return r;
}

}  // namespace host
