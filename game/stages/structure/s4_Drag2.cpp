/*
 * Supplies the table for the shared placement drag: per wall piece, its sound, its particles and a
 * follow-up method of scene4.
 */
#include "game/stages/structure/s4_Drag2.h"

static host::Register<s4_Drag2> reg("s4_Drag2");

namespace {
// Nine rows name KandiButtonTrue for the next scoop on the same view, walls 3, 6, 8 and 10 pan the
// camera first, and wall14 starts the exit with BaltiOut.
constexpr game::PlacementReward kWalls[] = {
    {"wall1", "bestsound", "Hit1", "KandiButtonTrue"},
    {"wall2", "coolsound", "spiral1", "KandiButtonTrue"},
    {"wall3", "didsound", "Hit2", "CameraMove3"},
    {"wall4", "supersound", "Hit3", "KandiButtonTrue"},
    {"wall5", "coolsound", "Hit4", "KandiButtonTrue"},
    {"wall6", "funtasticsound", "spiral4", "CameraMove4"},
    {"wall7", "goodworksound", "spiral2", "KandiButtonTrue"},
    {"wall8", "bestsound", "Hit1", "CameraMove5"},
    {"wall9", "fixsound", "spiral3", "KandiButtonTrue"},
    {"wall10", "supersound", "Hit5", "CameraMove6"},
    {"wall11", "niceworksound", "Hit5", "KandiButtonTrue"},
    {"wall12", "fixsound", "Hit3", "KandiButtonTrue"},
    {"wall13", "funtasticsound", "spiral2", "KandiButtonTrue"},
    {"wall14", "coolsound", "Hit2", "BaltiOut"},
};
}  // namespace

const game::PlacementMember& s4_Drag2::Member() {
  static const game::PlacementMember m{"s4_Drag2", "scene4", nullptr, nullptr, kWalls, true};
  return m;
}
