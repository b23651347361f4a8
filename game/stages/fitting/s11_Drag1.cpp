/*
 * Holds the reward rows and link names with which the shared placement drag serves scene11's Move1
 * step.
 */
#include "game/stages/fitting/s11_Drag1.h"

static host::Register<s11_Drag1> reg("s11_Drag1");

namespace {
constexpr game::PlacementReward kRewards[] = {
    {"window1", "bestsound", "Hit1", nullptr},
    {"window2", "coolsound", "Hit4", nullptr},
    {"window3", "supersound", "Hit5", nullptr},
    {"window4", "funtasticsound", "Hit1", nullptr},
};
}  // namespace

const game::PlacementMember& s11_Drag1::Member() {
  // "Move1" must match the method name bound in scene11::Describe.
  static const game::PlacementMember m{"s11_Drag1", "scene11", "Arrow1", "Move1", kRewards};
  return m;
}
