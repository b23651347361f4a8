/*
 * Supplies the shared placement drag with the rewards and link names of scene11's longest batch.
 */
#include "game/stages/fitting/s11_Drag4.h"

static host::Register<s11_Drag4> reg("s11_Drag4");

namespace {
// Ten rows for pieces 9 to 18; the 18 is also the limit in scene11's kBatch4, so keep the two in
// step.
constexpr game::PlacementReward kRewards[] = {
    {"window9", "bestsound", "Hit1", nullptr},          {"window10", "coolsound", "Hit4", nullptr},
    {"window11", "supersound", "Hit5", nullptr},        {"window12", "funtasticsound", "spiral2", nullptr},
    {"window13", "supersound", "Hit3", nullptr},        {"window14", "supersound", "Hit2", nullptr},
    {"window15", "funtasticsound", "spiral3", nullptr}, {"window16", "supersound", "Hit5", nullptr},
    {"window17", "supersound", "spiral5", nullptr},     {"window18", "funtasticsound", "Hit1", nullptr},
};
}  // namespace

const game::PlacementMember& s11_Drag4::Member() {
  static const game::PlacementMember m{"s11_Drag4", "scene11", "Arrow4", "Move4", kRewards};
  return m;
}
