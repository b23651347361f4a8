/*
 * Sets up the shared placement drag for scene11's third batch with two reward rows and the Arrow3
 * and Move3 links.
 */
#include "game/stages/fitting/s11_Drag3.h"

static host::Register<s11_Drag3> reg("s11_Drag3");

namespace {
constexpr game::PlacementReward kRewards[] = {
    {"window7", "bestsound", "spiral2", nullptr},
    {"window8", "coolsound", "spiral4", nullptr},
};
}  // namespace

const game::PlacementMember& s11_Drag3::Member() {
  static const game::PlacementMember m{"s11_Drag3", "scene11", "Arrow3", "Move3", kRewards};
  return m;
}
