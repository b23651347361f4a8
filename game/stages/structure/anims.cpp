/*
 * Handlers published by name for calls from outside the code: one reveals "cem" during a stroke,
 * the other switches off, resets and straightens "kandi".
 */
#include "game/stages/structure/anims.h"

namespace {
host::Register<anims> reg("anims", [](auto& k) { k.Method("stops", &anims::stops).Method("completed", &anims::completed); });
}

void anims::stops() {
  host::Log("Stops function called");
  host::SetSpriteColor("cem", 1, 1, 1, 1);
}

void anims::completed() {
  host::Log("complete function called ");
  host::EnableAnimator("kandi", false);
  host::ResetAnimator("kandi");
  host::SetLocalRotation("kandi", {0, 0, 0});
}
