/*
 * Describes scene10's second drag to the shared placement code, with its reward rows and its links
 * to Arrow2 and Move2.
 */
#include "game/stages/fitting/s10_Drag2.h"

static host::Register<s10_Drag2> reg("s10_Drag2");

namespace {
// Starts at top9 because scene10's counter runs on past the 8 of its first batch.
constexpr game::PlacementReward kRewards[] = {
    {"top9", "bestsound", "Hit3", nullptr},          {"top10", "coolsound", "spiral2", nullptr},
    {"top11", "supersound", "Hit5", nullptr},        {"top12", "funtasticsound", "spiral3", nullptr},
    {"top13", "supersound", "Hit1", nullptr},        {"top14", "supersound", "Hit2", nullptr},
    {"top15", "funtasticsound", "spiral4", nullptr},
};
}  // namespace

const game::PlacementMember& s10_Drag2::Member() {
  static const game::PlacementMember m{"s10_Drag2", "scene10", "Arrow2", "Move2", kRewards};
  return m;
}
