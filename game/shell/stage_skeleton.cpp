#include "game/shell/stage_skeleton.h"

namespace game {

namespace {
// In the order of play.
const StageEnding kEndings[] = {
    {"scene1", " Next Button Comes in the Scene 1 ... Canon Fire ", 3.5f, -1.5f, "goodsound", "Line1", true},
    {"scene2", " Next Button Comes in the Scene 2 .... Debris Pick .... Surface Clean ", 8.5f, -1.95f, "wellsound",
     "Line2", true},
    {"scene3", " Next Button Comes in the Scene 3 ... Cement  Mixture ", 8.6f, -2.4f, "nicesound", "spiral5", true},
    {"scene4", " Next Button Comes in the Scene 4 ... Construction scene ", 2.45f, -2.2f, "yeee", "Line1", true},
    {"scene5", " Next Button Comes in the scene 5 .... Mini Game ... Pillar wali ", 9.0f, 0.35f, "wellsound",
     "spiral5", true},
    {"scene8", " Next Button Comes in the Scene 8 ... Plaster wala ", 8.5f, -4.96f, "goodsound", "spiral5", true},
    {"scene9", " Next Button Comes in the Scene 9 .... Painting wala  ", 7.09f, -4.71f, "wellsound", "Line2", true},
    {"scene6", " Next Button Comes in the scene Scene 6 ... Interiour Designing ", 2.42f, -2.45f, "nicesound", "Line5",
     true},
    {"scene7", " Next Button Comes in the scene Scene 7 ... Food wala  ", 2.99f, -2.53f, "yeee", "Line1", true},
    {"scene10", " Next Buttonm Comes in the Scene 10 ... Topping wala scene ", 3.05f, -2.0f, "nicesound", "Line1", true},
    {"scene11", "  Next Button Comes in the Scene 11 .... Windows Fixing  ", 2.46f, -2.74f, "goodsound", "Line5", true},
    {"scene12", " Next Button Comes in the Scene 8 ... Last Scene ... Final Scene ", 0, 0, "yeee", "spiral5", false,
     "next11"},
};
}  // namespace

const StageEnding& EndingOf(const std::string& script) {
  for (const StageEnding& e : kEndings)
    if (script == e.script) return e;
  throw host::HostError("no stage ending for \"" + script + "\"");
}

void SkeletonStep20(host::Behaviour& script, const StageEnding& e) {
  host::Log(e.log);
  // The stage is done: the next one's pictures decode while "next" comes in
  // and waits for a tap, so that its first frame does not wait for them.
  if (e.loadsNext) host::PreloadStage(host::BuildIndex() + 1);
  script.Schedule(e.then, 1);
}

void SkeletonNext1(host::Behaviour& script, const StageEnding& e) {
  SkeletonParticles(e);
  using host::Ease;
  script.Move("next", {.x = e.nextX, .y = e.nextY}, {.t = 1, .ease = Ease::OutBounce});
  script.Scale("next", {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::InBounce, .loop = host::Loop::PingPong});
}

void SkeletonParticles(const StageEnding& e) {
  host::PlaySound(e.rewardSound);
  host::PlayParticles(e.rewardParticles);
}

void SkeletonPlay(const StageEnding& e) {
  if (e.loadsNext) host::LoadStage(host::BuildIndex() + 1);
}

}  // namespace game
