/*
 * Describes a window-fitting stage purely as data for FittingStage. Limits 4, 6, 8 and 18 give
 * batches of 4, 2, 2 and 10 windows, and four rows is the most Describe accepts before it throws.
 */
#include "game/stages/fitting/scene11.h"

namespace {
// Each batch's last placement pans the camera to the next one a second later;
// the last batch's ends the stage.
constexpr game::FittingBatch kBatches[] = {
    {.cameraStep = "CameraMove1", .camera = {0, 5.75f}, .pieceStep = "Move1", .limit = 4,
     .pick = {-3.9f, 6.63f}, .completion = "addDrag1", .hint = "Arrow1", .drag = "s11_Drag1"},
    {.cameraStep = "CameraMove2", .camera = {-5.25f, -0.73f}, .pieceStep = "Move2", .limit = 6,
     .pick = {-5.34f, -3.28f}, .completion = "addDrag2", .hint = "Arrow2", .drag = "s11_Drag2"},
    {.cameraStep = "CameraMove3", .camera = {5.25f, -0.82f}, .pieceStep = "Move3", .limit = 8,
     .pick = {5.34f, -3.41f}, .completion = "addDrag3", .hint = "Arrow3", .drag = "s11_Drag3"},
    {.cameraStep = "CameraMove4", .camera = {0.06f, -1.62f}, .pieceStep = "Move4", .limit = 18,
     .pick = {0, -2.75f}, .completion = "addDrag4", .hint = "Arrow4", .drag = "s11_Drag4"},
};
// FittingStage keeps a pointer to this plan, and the plan only a span over kBatches, so both need
// static storage to outlive every scene11.
constexpr game::FittingPlan kPlan{
    .piece = "window",
    .batches = kBatches,
    .ending = {.log = "  Next Button Comes in the Scene 11 .... Windows Fixing  ",
               .next = {2.46f, -2.74f}, .rewardSound = "goodsound", .rewardParticles = "Line5"},
    .showsHouse = true,
};
game::RegisterFitting<scene11> reg("scene11", kPlan);
}  // namespace

scene11::scene11() : FittingStage(kPlan) {}
