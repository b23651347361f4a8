/*
 * Feeds the shared placement drag two reward rows and ties it to Arrow2 and Move2 of scene11.
 */
#include "game/stages/fitting/s11_Drag2.h"

static host::Register<s11_Drag2> reg("s11_Drag2");

namespace {
constexpr game::PlacementReward kRewards[] = {
    {"window5", "bestsound", "spiral3", nullptr},
    {"window6", "coolsound", "spiral4", nullptr},
};
}  // namespace

const game::PlacementMember& s11_Drag2::Member() {
  static const game::PlacementMember m{"s11_Drag2", "scene11", "Arrow2", "Move2", kRewards};
  return m;
}
