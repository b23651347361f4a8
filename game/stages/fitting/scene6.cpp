#include "game/stages/fitting/scene6.h"

namespace {
// Nine pieces of furniture, to the spot on the floor.
constexpr game::FittingBatch kPieces[] = {game::RoomBatch(9, {-3.1076f, -2.306f}, "s6_Drag1")};
constexpr game::FittingPlan kPlan = game::RoomPlan(
    kPieces, {.log = " Next Button Comes in the scene Scene 6 ... Interiour Designing ",
              .next = {2.42f, -2.45f}, .rewardSound = "nicesound", .rewardParticles = "Line5"});
game::RegisterFitting<scene6> reg("scene6", kPlan);
}  // namespace

scene6::scene6() : FittingStage(kPlan) {}
