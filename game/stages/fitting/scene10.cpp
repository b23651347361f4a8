#include "game/stages/fitting/scene10.h"

namespace {
// Each batch's last placement pans the camera to the next one a second later;
// the last batch's ends the stage.
constexpr game::FittingBatch kBatches[] = {
    {.cameraStep = "CameraMove1", .camera = {0, 5.75f}, .pieceStep = "Move1", .limit = 8,
     .pick = {3.5f, 6.37f}, .completion = "addDrag1", .hint = "Arrow1", .drag = "s10_Drag1"},
    {.cameraStep = "CameraMove2", .camera = {0, -0.26f}, .pieceStep = "Move2", .limit = 15,
     .pick = {-0.1729f, -1.015f}, .completion = "addDrag2", .hint = "Arrow2", .drag = "s10_Drag2"},
};
constexpr game::FittingPlan kPlan{
    .piece = "top",
    .batches = kBatches,
    .ending = {.log = " Next Buttonm Comes in the Scene 10 ... Topping wala scene ",
               .next = {3.05f, -2.0f}, .rewardSound = "nicesound", .rewardParticles = "Line1"},
    .hidesBanner = true,
    .showsHouse = true,
};
game::RegisterFitting<scene10> reg("scene10", kPlan);
}  // namespace

scene10::scene10() : FittingStage(kPlan) {}
