/*
 * Gives the shared placement drag its reward rows for scene6 and names the arrow and the MoveIn
 * step that go with it.
 */
#include "game/stages/fitting/s6_Drag1.h"

static host::Register<s6_Drag1> reg("s6_Drag1");

namespace {
// Nine rows to go with the 9 in scene6's kPieces.
constexpr game::PlacementReward kRewards[] = {
    {"b1", "bestsound", "spiral4", nullptr}, {"b2", "coolsound", "Hit4", nullptr},
    {"b3", "supersound", "Hit5", nullptr},   {"b4", "funtasticsound", "Hit1", nullptr},
    {"b5", "supersound", "Hit5", nullptr},   {"b6", "funtasticsound", "spiral2", nullptr},
    {"b7", "bestsound", "Hit2", nullptr},    {"b8", "coolsound", "spiral3", nullptr},
    {"b9", "didsound", "Hit4", nullptr},
};
}  // namespace

const game::PlacementMember& s6_Drag1::Member() {
  static const game::PlacementMember m{"s6_Drag1", "scene6", "Arrow1", "MoveIn", kRewards};
  return m;
}
