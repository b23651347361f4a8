/*
 * Hands out one constant table, built on the first call.
 */
#include "host/platform/sdl/layer.h"

extern "C" const host::SdlLayer* BricklingSdlLayer() {
  static const host::SdlLayer layer{&host::RunWindowRuntime, &host::SdlScreenshot};
  return &layer;
}
