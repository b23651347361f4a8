#include "game/stages/fitting/scene7.h"

namespace {
// Five dishes, to the spot in front of the table.
constexpr game::FittingBatch kPieces[] = {game::RoomBatch(5, {0.0903f, -2.5613f}, "s7_Drag1")};
constexpr game::FittingPlan kPlan = game::RoomPlan(
    kPieces, {.log = " Next Button Comes in the scene Scene 7 ... Food wala  ",
              .next = {2.99f, -2.53f}, .rewardSound = "yeee", .rewardParticles = "Line1"});
game::RegisterFitting<scene7> reg("scene7", kPlan);
}  // namespace

scene7::scene7() : FittingStage(kPlan) {}
