#include "game/effects/bgScrollling.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

static host::Register<bgScrollling> reg("bgScrollling", [](auto& k) {
  k.Field("speed", &bgScrollling::speed);
});

namespace {
// The shortest text that reads back as the same float ("0", "0.25", "0.1"),
// written as %g would write it. It is logged every frame, so where the
// library has a float to_chars it is used; the browser build's has none.
std::string FloatText(float v) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  return std::string(buf, r.ptr);
#else
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
#endif
}
}  // namespace

void bgScrollling::Start() {
  savedOffset = host::GetTextureOffset(object());
  saved_ = true;
  host::SetSortingOrder("collision", 50);
  host::PlayParticles("collision");
}

void bgScrollling::Update() {
  float x = std::fmod(host::Time() * speed, 1.0f);
  if (x < 0) x += 1;
  if (x >= 1) x = 0;  // a tiny negative remainder rounds up to 1
  x += 0.0f;          // -0 (time 0 at a negative speed) reads as 0
  host::Log("X1 :" + FloatText(x));
  host::SetTextureOffset(object(), {x, 0});
}

void bgScrollling::OnDisable() {
  // Nothing to put back before start has read it.
  if (saved_) host::SetTextureOffset(object(), savedOffset);
}
