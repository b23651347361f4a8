#include "game/stages/fitting/scene6.h"

namespace {
// One batch, no camera pan: each piece flies in for a second, in a line. The
// drag calls MoveIn in the frame of each placement; addDrag1 comes only on
// arrival, so a piece can never be grabbed in flight.
constexpr game::FittingBatch kPieces[] = {
    {.pieceStep = "MoveIn", .limit = 9,
     .pick = {-3.1076f, -2.306f}, .completion = "addDrag1", .hint = "Arrow1", .drag = "s6_Drag1"},
};
constexpr game::FittingPlan kPlan{
    .piece = "b",
    .batches = kPieces,
    .ending = {.log = " Next Button Comes in the scene Scene 6 ... Interiour Designing ",
               .next = {2.42f, -2.45f}, .rewardSound = "nicesound", .rewardParticles = "Line5"},
    .flight = 1.0f,
    .flightEase = host::Ease::Linear,
};
game::RegisterFitting<scene6> reg("scene6", kPlan);
}  // namespace

scene6::scene6() : FittingStage(kPlan) {}
