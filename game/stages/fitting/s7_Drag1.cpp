/*
 * Gives the shared placement drag scene7's five reward rows and its links to Arrow1 and MoveIn.
 */
#include "game/stages/fitting/s7_Drag1.h"

static host::Register<s7_Drag1> reg("s7_Drag1");

namespace {
constexpr game::PlacementReward kRewards[] = {
    {"b1", "bestsound", "Hit1", nullptr},     {"b2", "coolsound", "Hit4", nullptr},
    {"b3", "supersound", "Hit5", nullptr},    {"b4", "funtasticsound", "Hit1", nullptr},
    {"b5", "niceworksound", "Hit5", nullptr},
};
}  // namespace

const game::PlacementMember& s7_Drag1::Member() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const game::PlacementMember m{"s7_Drag1", "scene7", "Arrow1", "MoveIn", kRewards};
  return m;
}
