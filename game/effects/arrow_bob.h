#pragma once
// The endless bob of the hint arrows: 0.2 units away from where the arrow
// stands when its effect starts, and back, every half second, on the z = 0 plane.
#include "host/api.h"

namespace game {

inline void StartArrowBob(host::Behaviour& self, float dx, float dy) {
  host::Vec3 p = host::GetPosition(self.object());
  self.Move(self.object(), {.x = p.x + dx, .y = p.y + dy, .z = 0},
            {.t = 0.5f, .ease = host::Ease::OutSine, .loop = host::Loop::PingPong});
}

}  // namespace game
