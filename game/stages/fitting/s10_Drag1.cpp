/*
 * Gives the shared placement drag its data for eight toppings: the reward names for each, and the
 * strings that link it to scene10, Arrow1 and Move1.
 */
#include "game/stages/fitting/s10_Drag1.h"

// scene10's kBatch1 uses this name, so change both together.
static host::Register<s10_Drag1> reg("s10_Drag1");

namespace {
constexpr game::PlacementReward kRewards[] = {
    {"top1", "bestsound", "spiral2", nullptr},   {"top2", "coolsound", "Hit4", nullptr},
    {"top3", "supersound", "spiral3", nullptr},  {"top4", "funtasticsound", "Hit1", nullptr},
    {"top5", "supersound", "Hit5", nullptr},     {"top6", "supersound", "spiral2", nullptr},
    {"top7", "funtasticsound", "Hit1", nullptr}, {"top8", "supersound", "Hit5", nullptr},
};
}  // namespace

const game::PlacementMember& s10_Drag1::Member() {
  static const game::PlacementMember m{"s10_Drag1", "scene10", "Arrow1", "Move1", kRewards};
  return m;
}
