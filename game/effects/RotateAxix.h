#pragma once
// A dial the pointer turns about its centre. It keeps the angle between the
// pointer and itself that it had when grabbed, so it never jumps.
#include "host/api.h"

class RotateAxix : public host::Behaviour {
 public:
  float baseAngle = 0;  // degrees

  void OnPointerDown() override;
  void OnPointerDrag() override;

 private:
  // The pointer's angle about the object's centre on the screen, in degrees.
  float PointerAngle();
};
