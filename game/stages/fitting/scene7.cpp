#include "game/stages/fitting/scene7.h"

namespace {
// Stage 6's cycle with five dishes and their own spot (see scene6.cpp).
constexpr game::FittingBatch kPieces[] = {
    {.pieceStep = "MoveIn", .limit = 5,
     .pick = {0.0903f, -2.5613f}, .completion = "addDrag1", .hint = "Arrow1", .drag = "s7_Drag1"},
};
constexpr game::FittingPlan kPlan{
    .piece = "b",
    .batches = kPieces,
    .ending = {.log = " Next Button Comes in the scene Scene 7 ... Food wala  ",
               .next = {2.99f, -2.53f}, .rewardSound = "yeee", .rewardParticles = "Line1"},
    .flight = 1.0f,
    .flightEase = host::Ease::Linear,
};
game::RegisterFitting<scene7> reg("scene7", kPlan);
}  // namespace

scene7::scene7() : FittingStage(kPlan) {}
